// The hangar shell's offers against the account stand-in and the test store: the not-enough-
// money dialog's choice of a pack, its purchase (paid, failed) and the retry of the interrupted
// purchase; the pack tiles' price and waiter; the squad invitation dialog's rows and its resting
// invite button; the synchronisation control over the test games services.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/Rc.h"
#include "content/Content.h"
#include "engine/Clock.h"
#include "engine/Find.h"
#include "engine/PlayerPrefs.h"
#include "engine/testing/Fakes.h"
#include "engine/testing/ManualLoop.h"
#include "foundation/IAP.h"
#include "game/RcClient.h"
#include "platform/gameservices/testing/FakeGameServices.h"
#include "screens/AngarRoot.h"
#include "screens/BuyGemsItem.h"
#include "screens/Invite2GroupDlg.h"
#include "screens/ModalTriggers.h"
#include "screens/NotMoneyToBuyDlg.h"
#include "tests/screens/ScreensTestSupport.h"

namespace screens_test {
namespace {

using UI::HardShop::BuyGemsItem;
using UI2::Angar::AngarRoot;
using UI2::Angar::Dlg::NotMoneyToBuyDlg;
using EProducts = BuyGemsItem::EProducts;

struct ChoiceCase {
  std::string name;
  std::vector<int32_t> counts;
  int32_t missing;
  int chosen;
};

// ChoosePack is called statically on plain numbers, so these cases need no scene, loop or store.
class NotMoneyChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// The hangar's packs bring 30, 80, 170, 360, 950 and 2000.
INSTANTIATE_TEST_SUITE_P(
    Packs, NotMoneyChoiceTest,
    ::testing::Values(ChoiceCase{"nothingMissing", {30, 80, 170, 360, 950, 2000}, 0, 0},
                      ChoiceCase{"moreThanNeeded", {30, 80, 170, 360, 950, 2000}, -50, 0},
                      ChoiceCase{"exactCountIsNotEnough", {30, 80, 170, 360, 950, 2000}, 30, 1},
                      ChoiceCase{"largestCovers", {30, 80, 170, 360, 950, 2000}, 1999, 5},
                      ChoiceCase{"unorderedList", {950, 80, 2000, 170}, 100, 3},
                      ChoiceCase{"firstOfEqualCounts", {80, 80, 30}, 40, 0},
                      // A tile of no product brings 0: offered only while nothing is missing.
                      ChoiceCase{"noProductWhileAhead", {0, 30}, -1, 0},
                      ChoiceCase{"noProductNotOffered", {0, 30}, 0, 1},
                      // Nothing covers the price: the largest pack, the first of equal ones.
                      ChoiceCase{"noneCovers", {2000, 950, 2000}, 2000, 0},
                      ChoiceCase{"noPacks", {}, 10, -1}),
    [](const auto& info) { return info.param.name; });

// The result is an index into counts, not a count, and -1 for an empty list. A pack must bring
// strictly more than is missing: with 30 missing the pack of 30 is passed over for 80 at index 1.
// The list need not be sorted: 100 missing in {950, 80, 2000, 170} gives index 3, the 170.
TEST_P(NotMoneyChoiceTest, OffersTheSmallestPackAboveTheMissingMoney) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(NotMoneyToBuyDlg::ChoosePack(c.counts, c.missing), c.chosen);
}

// Product values run against size: 0 is the largest pack and 5 the smallest. The casts of 6 and -1
// check that a value outside that range brings a count of 0.
TEST(BuyGemsItem, EachPackHasItsCountAndStoreProductAndOtherValuesNone) {
  const IAP& iap = IAP::Instance();
  const struct {
    int32_t product;
    int32_t count;
    std::string storeId;
  } cases[] = {{0, 2000, iap.GOLDS_PACK_ULTRA},
               {1, 950, iap.GOLDS_PACK_BIG2X},
               {2, 360, iap.GOLDS_PACK_BIG},
               {3, 170, iap.GOLDS_PACK_MEDIUM},
               {4, 80, iap.GOLDS_PACK_SMALL},
               {5, 30, iap.GOLDS_PACK_MICRO},
               {6, 0, ""},
               {-1, 0, ""}};
  // The loop is never stepped here, so both lookups must answer from the product without a frame
  // passing.
  engine::testing::ManualLoop loop;
  auto tile = engine::GameObject::Create("Tile")->AddComponent<BuyGemsItem>();
  for (const auto& c : cases) {
    tile->m_product = static_cast<EProducts>(c.product);
    EXPECT_EQ(tile->GetGemsCount(), c.count) << c.product;
    EXPECT_EQ(BuyGemsItem::StoreIdOf(tile->m_product), c.storeId) << c.product;
  }
  // The singleton would otherwise carry over into later tests. The table holds its own copies of
  // the store ids, but the reference iap must not be used after this.
  IAP::DropInstance();
}

class HangarShellTest : public ScreensFixture {
 protected:
  // Runs before the test body, so the content is registered by the time EnterHangar is called.
  HangarShellTest() { content::Register(); }

  static constexpr const char* kDialog = "Canvas/Triggers/NotMoneyToBuy/NotMoneyToBuyDlg(Clone)";

  // Searches anew on each call, so a closed dialog shows up as an empty list. Check the size
  // before taking front().
  static std::vector<engine::Ref<NotMoneyToBuyDlg>> Dialogs() {
    return engine::FindObjectsOfType<NotMoneyToBuyDlg>();
  }
  // The dialog for a purchase that lacks `lacking` money, its tile's store ready; `retries`
  // counts the interrupted purchase's retries.
  void OpenNotMoneyDialog(int32_t lacking) {
    EnterHangar();
    auto rc = Reseption::RcClient::Instance()->m_rc;
    // The price is built from the current balance, so the shortage equals `lacking` whatever money
    // the account holds. With 100 lacking the offer is the pack of 170, with 1999 the pack of
    // 2000.
    AngarRoot::Instance()->OnNoMoneyToBuy(rc->Money() + lacking, true, [this] { ++retries; });
    Step();
    ASSERT_EQ(Dialogs().size(), 1u);
    // The offered tile starts the store's initialisation.
    ASSERT_TRUE(StepUntil([] { return IAP::Instance().IsInitialized(); }));
    // The hangar has six tiles of its own besides the offered copy, yet the store must be
    // initialised a single time.
    EXPECT_EQ(store->initializations(), 1);
    // One more frame lets the tile take up the ready store before a test reads its price.
    Step();
  }
  // Counts over the whole log of the test so far, so callers compare with running totals, such as
  // 1 after the first invitation and 2 after the second.
  int StandinAnswered(const std::string& op) {
    return static_cast<int>(standinLog->LinesWith(op + " id:").size());
  }

  // Nothing resets this within a test; it starts at 0 because googletest builds a new fixture for
  // each test.
  int retries = 0;
};

TEST_F(HangarShellTest, RootListsEveryPackSmallestFirst) {
  EnterHangar();
  ASSERT_EQ(AngarRoot::Instance()->m_hardItems.size(), 6u);
  // Starting at 0 with a strict comparison also rejects a tile of no product, which brings 0, and
  // two tiles of equal count.
  int32_t last = 0;
  for (const auto& pack : AngarRoot::Instance()->m_hardItems) {
    auto tile = pack->GetComponent<BuyGemsItem>();
    ASSERT_TRUE(tile);
    EXPECT_GT(tile->GetGemsCount(), last);
    last = tile->GetGemsCount();
  }
  EXPECT_EQ(last, 2000);
}

TEST_F(HangarShellTest, PaidPackRetriesTheInterruptedPurchaseAndCloses) {
  OpenNotMoneyDialog(100);
  auto dlg = Dialogs().front();
  ASSERT_TRUE(dlg->m_gemsPackView);
  // 100 is missing, so 80 is too little and 170 is the smallest pack that covers it.
  EXPECT_EQ(dlg->m_gemsPackView->m_product, EProducts::GOLDS_PACK_MEDIUM);
  // The offered copy sets itself up like any tile: the store's price, the waiter hidden.
  const std::string tile = std::string(kDialog) + "/Pack/GemsPack(Clone)";
  EXPECT_EQ(ui.Text(tile + "/Price"), IAP::Instance().GetPrice(IAP::Instance().GOLDS_PACK_MEDIUM));
  EXPECT_FALSE(ui.Text(tile + "/Price").empty());
  EXPECT_FALSE(ui.IsShown(tile + "/Waiter"));

  // Holding the payment open makes the state between the tap and the payment observable: waiter
  // shown, dialog open, no retry.
  store->DeferNextPurchase();
  ASSERT_TRUE(ui.Tap(std::string(kDialog) + "/Buy"));
  EXPECT_TRUE(ui.IsShown(tile + "/Waiter"));
  ASSERT_TRUE(StepUntil([&] { return !store->started().empty(); }));
  EXPECT_EQ(store->started(), (std::vector<std::string>{IAP::Instance().GOLDS_PACK_MEDIUM}));
  StepFor(0.5f);
  EXPECT_EQ(retries, 0) << "retried before the purchase was paid";
  ASSERT_EQ(Dialogs().size(), 1u);

  store->PayDeferred();
  // The retry is checked right after the dialog is gone, so it must have run by the time the
  // dialog closes.
  ASSERT_TRUE(StepUntil([&] { return Dialogs().empty(); }));
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(StandinAnswered("Cl2Sv_BuyGolds"), 1);
  EXPECT_EQ(store->confirmations().size(), 1u);
  // A later accepted purchase reaches no closed dialog.
  IAP::Instance().onEndPurchase.SafeInvoke(true);
  EXPECT_EQ(retries, 1);
}

TEST_F(HangarShellTest, FailedPurchaseKeepsTheDialogAndDoesNotRetry) {
  OpenNotMoneyDialog(1999);
  auto dlg = Dialogs().front();
  ASSERT_TRUE(dlg->m_gemsPackView);
  // Of all the packs just 2000 lies above 1999.
  EXPECT_EQ(dlg->m_gemsPackView->m_product, EProducts::GOLDS_PACK_ULTRA);
  store->FailNextPurchase(platform::store::PurchaseFailureReason::UserCancelled);
  ASSERT_TRUE(ui.Tap(std::string(kDialog) + "/Buy"));
  // A fixed wait, since the expected outcome is that nothing happens and there is no change to
  // wait for.
  StepFor(0.5f);
  EXPECT_EQ(retries, 0);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_FALSE(ui.IsShown(std::string(kDialog) + "/Pack/GemsPack(Clone)/Waiter"));
  EXPECT_EQ(StandinAnswered("Cl2Sv_BuyGolds"), 0);

  // Two accepted purchases before the close takes effect retry once.
  IAP::Instance().onEndPurchase.SafeInvoke(true);
  // No frame runs between the two calls, so the closing of the dialog cannot be what stops the
  // second retry.
  IAP::Instance().onEndPurchase.SafeInvoke(true);
  Step();
  EXPECT_EQ(retries, 1);
  EXPECT_TRUE(Dialogs().empty());
}

class InviteDialogTest : public HangarShellTest {
 protected:
  InviteDialogTest() { engine::Clock::Install(clock); }
  // Takes the scripted clock out again, so that its fixed time does not reach later tests.
  ~InviteDialogTest() override { engine::Clock::Install(nullptr); }

  static base::Ptr<MMO::Common::FriendInfo> Friend(int32_t id, const std::string& name,
                                                   bool online) {
    auto f = base::New<MMO::Common::FriendInfo>();
    f->m_id = id;
    f->m_name = base::NullableString(name);
    f->m_isOnline = online;
    return f;
  }
  // `seen` becomes m_onlineUtf, which decides whether the member counts as recent against the
  // scripted clock.
  static base::Ptr<MMO::Common::Cl2Rc_GetClanInfo::MemberInfo> Member(int32_t id,
                                                                      const std::string& name,
                                                                      base::DateTime seen) {
    auto m = base::New<MMO::Common::Cl2Rc_GetClanInfo::MemberInfo>();
    m->m_id = id;
    m->m_name = base::NullableString(name);
    m->m_onlineUtf = seen;
    return m;
  }
  // The texts of the dialog's rows and headers, in order.
  std::vector<std::string> Rows() {
    std::vector<std::string> texts;
    engine::Transform& content = *AngarRoot::Instance()->m_inviteDlg->m_content;
    for (int i = 0; i < content.childCount(); ++i) {
      engine::GameObject& row = content.GetChild(i).gameObject();
      // Rows destroyed by a new listing can still be children of the content for a while and must
      // not be counted as listed.
      if (row.IsDestroyed()) continue;
      // A member's row gives its id and name, as in "11:Ann"; a row without the item component is
      // taken for a header, whose text sits on its first child.
      if (auto item = row.GetComponent<GroupBattleInvite::UI::Invite2GroupDlgItem>())
        texts.push_back(std::to_string(item->m_accId) + ":" + item->m_name->text());
      else
        texts.push_back(
            row.transform().GetChild(0).gameObject().GetComponent<engine::Text>()->text());
    }
    return texts;
  }

  // Must stay declared before `clock`, whose initialiser reads it; members are initialised in
  // order of declaration.
  const base::DateTime now = base::DateTime(2026, 3, 1, 12, 0, 0);
  std::shared_ptr<engine::testing::ScriptedClock> clock =
      std::make_shared<engine::testing::ScriptedClock>(now, base::TimeSpan(), false);
};

TEST_F(InviteDialogTest, ListsOnlineFriendsAndRecentClanMembers) {
  EnterHangar();
  auto rc = Reseption::RcClient::Instance()->m_rc;
  // The lists are replaced after the hangar is entered, so the dialog is filled from these entries
  // and not from what the login brought.
  rc->Friends = base::New<std::vector<base::Ptr<MMO::Common::FriendInfo>>>();
  rc->Friends->push_back(Friend(11, "Ann", true));
  rc->Friends->push_back(Friend(12, "Bob", false));
  rc->Friends->push_back(Friend(13, "Cid", true));
  rc->ClanInfo = base::New<MMO::Common::Cl2Rc_GetClanInfo::Response>();
  rc->ClanInfo->m_members =
      base::New<std::vector<base::Ptr<MMO::Common::Cl2Rc_GetClanInfo::MemberInfo>>>();
  // The player's own account is seen just now as well, yet must get no row.
  rc->ClanInfo->m_members->push_back(Member(rc->AccountId, "Me", now));
  // This pair marks the limit: 119 seconds ago is still recent, 120 is not.
  rc->ClanInfo->m_members->push_back(Member(21, "Dee", now.AddSeconds(-119)));
  rc->ClanInfo->m_members->push_back(Member(22, "Eve", now.AddSeconds(-120)));
  // A friend who is also a clan member seen just now gets two rows.
  rc->ClanInfo->m_members->push_back(Member(11, "Ann", now.AddSeconds(-5)));

  EXPECT_FALSE(ui.IsShown("Canvas/InviteDlg"));
  ASSERT_TRUE(ui.Tap("Canvas/Screens/Main/Invite"));
  ASSERT_TRUE(ui.IsShown("Canvas/InviteDlg"));
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Friends", "11:Ann", "13:Cid", "Clan", "21:Dee", "11:Ann"}));
  // The back key hides it; shown again, it lists anew (without a clan, no clan header).
  input.Press(engine::KeyCode::Escape);
  Step();
  input.Release(engine::KeyCode::Escape);
  Step();
  EXPECT_FALSE(ui.IsShown("Canvas/InviteDlg"));
  rc->ClanInfo = nullptr;
  AngarRoot::Instance()->ShowInviteFriendDlg();
  Step();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Friends", "11:Ann", "13:Cid"}));
}

TEST_F(InviteDialogTest, InviteButtonSendsOnceAndRestsFiveSeconds) {
  EnterHangar();
  auto rc = Reseption::RcClient::Instance()->m_rc;
  rc->Friends = base::New<std::vector<base::Ptr<MMO::Common::FriendInfo>>>();
  rc->Friends->push_back(Friend(11, "Ann", true));
  AngarRoot::Instance()->ShowInviteFriendDlg();
  Step();
  // With a single friend there is one member row, so the path is unambiguous.
  const std::string button = "Canvas/InviteDlg/Content/Member(Clone)/Invite";
  ASSERT_TRUE(ui.Tap(button));
  ASSERT_TRUE(StepUntil([&] { return StandinAnswered("Cl2Rc_TryAddToGroup") == 1; }));
  EXPECT_FALSE(ui.IsInteractable(button));
  // The tap's own result is left unchecked, because the button is resting; the count of requests
  // below tells whether it sent anything.
  ui.Tap(button);
  // The rest began at the tap, and waiting for the answer has already used some of it. Four
  // seconds more stay inside the five, and the further 1.2 s bring the total to at least 5.2.
  StepFor(4.0f);
  EXPECT_EQ(StandinAnswered("Cl2Rc_TryAddToGroup"), 1);
  EXPECT_FALSE(ui.IsInteractable(button));
  StepFor(1.2f);
  EXPECT_TRUE(ui.IsInteractable(button));
  ASSERT_TRUE(ui.Tap(button));
  EXPECT_TRUE(StepUntil([&] { return StandinAnswered("Cl2Rc_TryAddToGroup") == 2; }));
}

struct SynchCase {
  std::string name;
  int stored;  // "SynchAccWithCloud" before the press; -1 absent
  bool signedIn;
  int after;
  // The sign-ins waiting for an answer right after the press.
  size_t signIns;
};

// The base is already a googletest fixture, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class SynchControlTest : public HangarShellTest, public ::testing::WithParamInterface<SynchCase> {
 protected:
  platform::gameservices::testing::FakeGameServicesScope services;
};

// Accepting stores 0 and refusing stores 1. In "refusedBefore" the stored 1 keeps a sign-in from
// starting, so its signedIn value is never used.
INSTANTIATE_TEST_SUITE_P(Cloud, SynchControlTest,
                         ::testing::Values(SynchCase{"signedIn", -1, true, 0, 1},
                                           SynchCase{"refused", -1, false, 1, 1},
                                           SynchCase{"refusedBefore", 1, true, 1, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_P(SynchControlTest, ControlActivatesTheServicesAndSignsInOnce) {
  const SynchCase& c = GetParam();
  // The absent case is made by not writing the key at all; a stored value has to be in place
  // before the hangar starts.
  if (c.stored >= 0) engine::PlayerPrefs::SetInt("SynchAccWithCloud", c.stored);
  EnterHangar();
  // Entering the hangar may activate the services too, so the press is measured as a difference.
  const int activations = services.fake().activations();
  ASSERT_TRUE(ui.Tap("Canvas/Screens/Main/SynchCloud"));
  EXPECT_EQ(services.fake().activations(), activations + 1);
  const auto names = EventNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "angar_synch_cloud"), names.end());
  // Must hold before CompleteNext, which needs a waiting sign-in to answer.
  ASSERT_EQ(services.fake().pending(), c.signIns);
  const int saves = prefs->saves;
  if (c.signIns > 0) {
    services.fake().CompleteNext(c.signedIn);
    EXPECT_GT(prefs->saves, saves);
  }
  // The default of -1 tells an absent key from a stored 0.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("SynchAccWithCloud", -1), c.after);
}

TEST_F(HangarShellTest, PlatformAccountWithOtherAccountsOpensTheNameDialogToSynchronise) {
  platform::gameservices::testing::FakeGameServicesScope services;
  services.fake().userId = "platform-user-7";
  EnterHangar();
  auto root = AngarRoot::Instance();
  // A refused answer changes nothing.
  root->Responce_Cl2Rc_TrySaveLoadAcc_FirstLogin(nullptr, MMO::Common::EOpRet::FAULED);
  // The counter moves for an accepted answer, as the value of 1 further down shows.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("TrySaveLoadAccCalls", 0), 0);

  // The stand-in reports an account for the platform id.
  root->UM_OnPlayerConnected(
      [root](const base::Ptr<MMO::Common::IOperationHandler>& handler, MMO::Common::EOpRet ret) {
        // The answer arrives in a later frame, when the hangar root may be gone.
        if (root) root->Responce_Cl2Rc_TrySaveLoadAcc_FirstLogin(handler, ret);
      });
  ASSERT_TRUE(StepUntil(
      [] { return !engine::FindObjectsOfType<UI2::Angar::Dlg::ChangeNameDlg>().empty(); }));
  EXPECT_EQ(StandinAnswered("Cl2Rc_TrySaveLoadAcc"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("TrySaveLoadAccCalls", 0), 1);
  auto dlg = engine::FindObjectsOfType<UI2::Angar::Dlg::ChangeNameDlg>().front();
  // The cast yields null for data of another type, so it is asserted before the flag is read.
  auto data = base::As<UI2::Angar::ChangeNameDlgTrigger::Data>(dlg->Callbacks().m_data);
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->m_autoClickSynch);
}

}  // namespace
}  // namespace screens_test
