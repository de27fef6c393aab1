#pragma once
// A share sheet for tests: it records every item handed to it.

#include <vector>

#include "platform/share/Share.h"

namespace platform::share::testing {

class FakeShare : public ShareClient {
 public:
  void Share(const ShareItem& item) override { m_items.push_back(item); }
  const std::vector<ShareItem>& items() const { return m_items; }

 private:
  std::vector<ShareItem> m_items;
};

}  // namespace platform::share::testing
