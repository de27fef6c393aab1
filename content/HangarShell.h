#pragma once
// What the hangar shell offers besides its main page: the store packs of hard currency with the
// not-enough-money dialog that picks one of them, the squad invitation dialog and the control
// that starts the games-platform account synchronisation.

#include "engine/RectTransform.h"

namespace UI2::Angar {
class AngarRoot;
class ModalDlg;
}  // namespace UI2::Angar

namespace content {

inline constexpr const char* kNotMoneyToBuyTemplate = "Angar/NotMoneyToBuyDlg";
inline constexpr const char* kInviteFriendsDirTemplate = "Angar/Invite/FriendsDir";
inline constexpr const char* kInviteClanDirTemplate = "Angar/Invite/ClanDir";
inline constexpr const char* kInviteMemberTemplate = "Angar/Invite/Member";
// The tile template of each store pack of money is this followed by the pack's product number.
inline constexpr const char* kGemsPackTemplate = "Angar/GemsPack/";

// A dialog's root rectangle and image, its header and its close button ("Close", also the close
// icon).
engine::Ref<engine::RectTransform> DialogFrame(engine::GameObject& root, UI2::Angar::ModalDlg& dlg);

void RegisterHangarShellTemplates();
// Gives the root its pack tiles, the not-enough-money trigger (offered after the triggers made
// before), the invitation dialog (hidden) on the canvas, and on the main page the buttons that
// open the invitation dialog ("Invite") and start the synchronisation ("SynchCloud").
void AddHangarShell(UI2::Angar::AngarRoot& root, const engine::Ref<engine::RectTransform>& canvas,
                    const engine::Ref<engine::RectTransform>& mainPage,
                    const engine::Ref<engine::RectTransform>& triggers);

}  // namespace content
