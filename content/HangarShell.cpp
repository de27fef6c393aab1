/*
 * Builds the parts of the hangar that surround its main page: store pack tiles, the
 * not-enough-money dialog, the squad invitation dialog and two buttons. The work has two phases.
 * RegisterHangarShellTemplates() stores the builders under their paths, and AddHangarShell() later
 * loads those paths and attaches the results to the root, so the first must have run before the
 * second. Both walk kPacks and form paths with PackPath(), which keeps the registered and the
 * loaded tiles in step.
 */
#include "content/HangarShell.h"

#include <string>

#include "content/UiBuild.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "screens/AngarRoot.h"
#include "screens/BuyGemsItem.h"
#include "screens/Invite2GroupDlg.h"
#include "screens/NotMoneyToBuyDlg.h"

namespace content {

namespace {

using engine::Rect;
using RT = engine::Ref<engine::RectTransform>;
using UI::HardShop::BuyGemsItem;

// The packs in the order the dialog walks them: smallest first.
constexpr BuyGemsItem::EProducts kPacks[] = {
    BuyGemsItem::EProducts::GOLDS_PACK_MICRO,  BuyGemsItem::EProducts::GOLDS_PACK_SMALL,
    BuyGemsItem::EProducts::GOLDS_PACK_MEDIUM, BuyGemsItem::EProducts::GOLDS_PACK_BIG,
    BuyGemsItem::EProducts::GOLDS_PACK_BIG2X,  BuyGemsItem::EProducts::GOLDS_PACK_ULTRA};

// Appends the enum's numeric value: a product with the value 3 gives "Angar/GemsPack/3". The path
// follows the number and not the place in kPacks, so reordering the packs leaves the paths alone.
std::string PackPath(BuyGemsItem::EProducts product) {
  return kGemsPackTemplate + std::to_string(static_cast<int>(product));
}

// The lambda keeps its own copy of the name, so a caller may pass a temporary string.
void Register(const std::string& path, const std::string& name, engine::Template::Builder builder) {
  engine::Resources::Register(path,
                              [name, builder] { return engine::Template::Make(name, builder); });
}

// Pins a template's root to its parent's lower left corner, as DialogFrame() does for dialogs, but
// with a size chosen by the caller and without image or header.
RT RootRect(engine::GameObject& root, const Rect& r) {
  RT rt(&engine::RectTransform::Of(root));
  rt->SetAnchorMin(engine::Vector2(0, 0));
  rt->SetAnchorMax(engine::Vector2(0, 0));
  rt->SetPivot(engine::Vector2(0, 0));
  rt->SetSizeDelta(r.size());
  rt->SetAnchoredPosition(r.position());
  return rt;
}

// A pack tile: its button, the count it brings, the store's price and the waiter.
void BuildGemsPack(engine::GameObject& root, BuyGemsItem::EProducts product) {
  // The tile is 200 x 160, the same as the "Pack" rectangle in the not-enough-money dialog, so it
  // fits there exactly. Change both together.
  RT rt = RootRect(root, Rect(0, 0, 200, 160));
  root.AddComponent<engine::Image>();
  root.AddComponent<engine::Button>();
  auto tile = root.AddComponent<BuyGemsItem>();
  // Set before the count label is made: GetGemsCount() is read once, right below, and its result
  // stays in the label as plain text.
  tile->m_product = product;
  ui::MakeLabel("Count", rt, Rect(0, 100, 200, 50), std::to_string(tile->GetGemsCount()));
  // The price starts blank and is left to the item through m_price. The waiter covers the whole
  // tile.
  tile->m_price = ui::MakeLabel("Price", rt, Rect(0, 50, 200, 50));
  tile->m_waiterView = engine::Ref<engine::GameObject>(
      &ui::MakePanel("Waiter", rt, Rect(0, 0, 200, 160), false)->gameObject());
}

// From bottom to top the dialog holds the buy button (y 20 to 90), the pack (100 to 260) and the
// message (270 to 320), just under the frame's header at 330. The pack's rectangle is only an
// empty parent, centred by 300 + 200 / 2 = 400; the dialog gets it as m_gemsPackPivot.
void BuildNotMoneyToBuy(engine::GameObject& root) {
  auto dlg = root.AddComponent<UI2::Angar::Dlg::NotMoneyToBuyDlg>();
  engine::Ref<UI2::Angar::Dlg::NotMoneyToBuyDlg> self = dlg;
  RT rt = DialogFrame(root, *dlg);
  ui::MakeLabel("Body", rt, Rect(40, 270, 720, 50), "Not enough gems");
  dlg->m_gemsPackPivot = engine::Ref<engine::Transform>(
      &ui::MakeRect("Pack", rt, Rect(300, 100, 200, 160))->gameObject().transform());
  ui::MakeButton("Buy", rt, Rect(280, 20, 240, 70), "Buy", [self] {
    if (self) self->OnPressOk();
  });
}

// A row is 700 wide, like the invitation dialog's content area: the name takes 480, then a gap of
// 20, then the button's 200. The row keeps the button as well as the label, so it can change
// either.
void BuildInviteMember(engine::GameObject& root) {
  RT rt = RootRect(root, Rect(0, 0, 700, 60));
  auto row = root.AddComponent<GroupBattleInvite::UI::Invite2GroupDlgItem>();
  engine::Ref<GroupBattleInvite::UI::Invite2GroupDlgItem> self = row;
  row->m_name = ui::MakeLabel("Name", rt, Rect(0, 0, 480, 60));
  row->m_inviteBtn = ui::MakeButton("Invite", rt, Rect(500, 0, 200, 60), "Invite", [self] {
    if (self) self->OnPressInvite();
  });
}

void BuildHeader(engine::GameObject& root, const char* text) {
  RT rt = RootRect(root, Rect(0, 0, 700, 50));
  ui::MakeLabel("Text", rt, Rect(0, 0, 700, 50), text);
}

}  // namespace

void RegisterHangarShellTemplates() {
  // Each lambda captures its product by value, so every path builds its own pack although they
  // share one builder and one template name.
  for (BuyGemsItem::EProducts product : kPacks)
    Register(PackPath(product), "GemsPack",
             [product](engine::GameObject& root) { BuildGemsPack(root, product); });
  Register(kNotMoneyToBuyTemplate, "NotMoneyToBuyDlg", BuildNotMoneyToBuy);
  Register(kInviteMemberTemplate, "Member", BuildInviteMember);
  Register(kInviteFriendsDirTemplate, "FriendsDir",
           [](engine::GameObject& root) { BuildHeader(root, "Friends"); });
  Register(kInviteClanDirTemplate, "ClanDir",
           [](engine::GameObject& root) { BuildHeader(root, "Clan"); });
}

// Everything is attached through fields of the root, so the caller must have made the root, the
// main page and the trigger parent already. The trigger is appended to m_modalDlg, so its rank
// depends on when this is called.
void AddHangarShell(UI2::Angar::AngarRoot& root, const RT& canvas, const RT& mainPage,
                    const RT& triggers) {
  for (BuyGemsItem::EProducts product : kPacks)
    root.m_hardItems.push_back(engine::Resources::Load<engine::Template>(PackPath(product)));

  auto notMoney = ui::MakeRect("NotMoneyToBuy", triggers, Rect(0, 0, 1280, 720));
  auto trigger = notMoney->gameObject().AddComponent<UI2::Angar::NotMoneyToBuyDlgTrigger>();
  trigger->m_contentPrefab = engine::Resources::Load<engine::Template>(kNotMoneyToBuyTemplate);
  root.m_modalDlg.push_back(trigger);

  // Centred on the canvas with margins of 240 and 60. The content area spans y 20 to 520 and the
  // close button begins at 540, so the rows don't run under it.
  auto invite = ui::MakePanel("InviteDlg", canvas, Rect(240, 60, 800, 600), false);
  auto dlg = invite->gameObject().AddComponent<GroupBattleInvite::UI::Invite2GroupDlg>();
  engine::Ref<GroupBattleInvite::UI::Invite2GroupDlg> inviteDlg = dlg;
  dlg->m_friendsDirPref = engine::Resources::Load<engine::Template>(kInviteFriendsDirTemplate);
  dlg->m_clanDirPref = engine::Resources::Load<engine::Template>(kInviteClanDirTemplate);
  dlg->m_memberPref = engine::Resources::Load<engine::Template>(kInviteMemberTemplate);
  dlg->m_content = engine::Ref<engine::Transform>(
      &ui::MakeRect("Content", invite, Rect(50, 20, 700, 500))->gameObject().transform());
  ui::MakeButton("Close", invite, Rect(720, 540, 60, 50), "X", [inviteDlg] {
    if (inviteDlg) inviteDlg->OnPressClose();
  });
  root.m_inviteDlg = dlg;

  // The parameter is a plain reference, so the callbacks get an engine::Ref made from it, which
  // they can test when pressed.
  engine::Ref<UI2::Angar::AngarRoot> self(&root);
  ui::MakeButton("Invite", mainPage, Rect(340, 40, 160, 80), "Invite", [self] {
    if (self) self->ShowInviteFriendDlg();
  });
  ui::MakeButton("SynchCloud", mainPage, Rect(160, 40, 160, 80), "Cloud", [self] {
    if (self) self->SynchAccWithCloud();
  });
}

}  // namespace content
