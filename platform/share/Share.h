#pragma once
// The system's share sheet: an image file handed to another app with a text, a link, a subject
// and its MIME type, optionally through a chooser with a title.
//
// The headless default logs what it would share; the app installs it.

#include <memory>
#include <string>

namespace platform::share {

struct ShareItem {
  std::string text;
  std::string imagePath;
  std::string link;  // "" for none
  std::string subject;
  std::string mimeType;
  bool chooser = false;
  std::string chooserTitle;
};

class ShareClient {
 public:
  virtual ~ShareClient() = default;
  virtual void Share(const ShareItem& item) = 0;
};

// Logs "Share: <image path> (<MIME type>), subject \"...\"" and the text and link.
class HeadlessShare : public ShareClient {
 public:
  void Share(const ShareItem& item) override;
};

class Share {
 public:
  static void Install(std::shared_ptr<ShareClient> client);  // null: the default
  static ShareClient& Current();
};

}  // namespace platform::share
