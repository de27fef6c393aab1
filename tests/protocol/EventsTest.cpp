/*
 * Checks the wire format of the server events against hand-worked bytes. One table, built by
 * Cases(), pairs a filled record of each registered type with its expected hex. The body tests
 * encode, decode and truncate those records, and the registry tests reuse the table to match codes
 * with types. Bodies are written without their event code, which is passed separately; where a
 * frame does start with a leading byte, the read offset is 1 instead of 0. The remaining tests pin
 * defaults for bodies that stop early, keep decoded database tables apart from the live ones, and
 * show that a code without a handler is never decoded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Enum.h"
#include "protocol/events/Events.h"
#include "staticdb/StaticDb.h"
#include "tests/protocol/Hex.h"
#include "tests/protocol/RecordChecks.h"

namespace {

using namespace MMO::Common;
using Mathv::Vec3;
using Mathv::Vec4;
using protocol_test::Hex;
using protocol_test::ToHex;

// One row of the table. The hex is worked out by hand, not captured from the encoder, so a mistake
// made the same way in encoding and decoding still shows up.
struct EventCase {
  // Must be spelled exactly like the event's enumerator, because the round-trip test compares it
  // with EnumName of the record's type.
  std::string name;
  // Builds a new record on each call, so no test sees changes another made to a shared instance.
  std::function<base::Ptr<Data>()> make;
  std::string hex;
};

// R has to be named at the call, since it cannot be deduced from a generic lambda passed as
// std::function. The fill callback is copied into the factory and runs on a default-constructed
// record, so members it leaves alone keep their defaults and those defaults appear in the expected
// bytes.
template <class R>
EventCase Ev(std::string name, std::function<void(R&)> fill, std::string hex) {
  return {std::move(name),
          [fill] {
            auto r = base::New<R>();
            fill(*r);
            return base::Ptr<Data>(r);
          },
          std::move(hex)};
}

// Allocates a separate vector per call, so records never share a position through this helper.
base::Ptr<Vec3> V(float x, float y, float z) {
  return base::New<Vec3>(x, y, z);
}

// A bag with one property of every kind (and an absent text).
base::Ptr<ItemCustomProperties> EveryKindBag() {
  auto bag = base::New<ItemCustomProperties>();
  bag->SetFloat("f", 2.0f);
  bag->SetInt("xp", 30);
  bag->SetString("name", "Bob");
  bag->SetString("n", nullptr);
  bag->SetVec4("c", base::New<Vec4>(1.0f, 0.0f, 0.0f, 2.0f));
  bag->SetVec3("p", V(1, 2, 3));
  bag->SetByte("b", 200);
  bag->SetBool("t", true);
  return bag;
}
// After the leading 00 (bag present) come seven maps, in the order float, int, string, Vec4, Vec3,
// byte, bool. Each starts with 00 for present and a doubled count: 02 is one entry, and the string
// map has 04 for two. A null string is 80, unlike the empty string's 40. The byte 200 is stored
// raw as C8, while the int 30 is doubled to 3C. The leading space lets the text be appended to
// another hex string.
const char* const kEveryKindBag =
    " 00 00 02 41 66 C0 00 02 42 78 70 3C 00 04 44 6E 61 6D 65 43 42 6F 62 41 6E 80"
    " 00 02 41 63 00 02 80 3F 80 80 C0 00 02 41 70 00 02 80 3F C0 02 40 40 00 02 41 62 C8"
    " 00 02 41 74 01";
// Fifteen zeros: one presence byte for the bag, then a presence byte and a zero count for each of
// its seven maps.
const char* const kEmptyBag = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Rules for reading the hex. An object, list or map starts with 00 when present and is a lone 01
// when null. A signed int n is stored as 2n, or -2n-1 when negative, in groups of seven bits,
// lowest first: 12 is 18, -1 is 01, and 300 becomes 600, which is D8 04. Byte-sized members are
// stored raw. A short string is 40 plus its length, then the characters, so "map" is 43 6D 61 70.
std::vector<EventCase> Cases() {
  std::vector<EventCase> c;
  // Floats drop their low zero bytes. When only the top byte is left it is stored with its high
  // bit set: 2.0f is 0x40000000 and becomes C0, 0.5f is 0x3F000000 and becomes BF, and zero is 80.
  // Otherwise a count comes first, as in 02 80 3F for 1.0f.
  c.push_back(Ev<NewObjectInVisibleArea>(
      "NewObjectInVisibleArea",
      [](auto& r) {
        r.m_iGuid = 1;
        r.m_iDbId = 2;
        r.m_fPositionX = 2;
        r.m_fPositionY = 8;
        r.m_fPositionZ = 32;
        r.m_fRotation = 0.5f;
      },
      "00 02 04 C0 C1 C2 BF"));
  c.push_back(Ev<ItemDestroyed>(
      "ItemDestroyed",
      [](auto& r) {
        r.m_itemId = 12;
        r.m_itemType = static_cast<uint8_t>(EItemType::Bullet);
      },
      "00 18 01"));
  // Covers nested objects. After the revision (-1 as 01) and avatar id (1 as 02), 00 opens the
  // replication snapshot, whose forward vector is 00 80 80 02 80 3F. The equipment map closes the
  // body as 00 02 00 01: present, one entry, key 0, null value.
  c.push_back(Ev<ItemSubscribed>(
      "ItemSubscribed",
      [](auto& r) {
        r.m_itemId = 40;
        r.m_positionX = 2;
        r.m_positionY = 8;
        r.m_positionZ = 32;
        r.m_rotation = 0.5f;
        r.m_propertiesRevision = -1;
        r.m_avatarsItemId = 1;
        r.m_replication = base::New<ItemReplicationSnapshot>();
        r.m_replication->m_state = 1;
        r.m_replication->m_id = 2;
        r.m_replication->m_casterId = 3;
        r.m_replication->m_weaponId = 57;
        r.m_replication->m_targetId = -1;
        r.m_replication->m_forward = V(0, 0, 1);
        r.m_replication->m_aiType = static_cast<uint8_t>(EAiType::Turret);
        r.m_equipment = NewMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>>();
        r.m_equipment->Add(0, nullptr);
      },
      "00 50 00 C0 C1 C2 BF 01 02 00 01 04 06 72 00 01 00 80 80 02 80 3F 02 00 02 00 01"));
  c.push_back(Ev<ItemUnsubscribed>(
      "ItemUnsubscribed",
      [](auto& r) {
        r.m_interestAreaId = 1;
        r.m_itemId = 12;
        r.m_itemType = 2;
      },
      "00 02 18 02"));
  c.push_back(Ev<WorldExited>(
      "WorldExited", [](auto& r) { r.m_strWorldName = "w"; }, "00 41 77"));
  c.push_back(Ev<ItemMoved>(
      "ItemMoved",
      [](auto& r) {
        r.m_itemId = 3;
        r.m_position = V(0, 0, 0);
      },
      "00 06 00 80 80 80 80"));
  c.push_back(Ev<ItemLookToPoint>(
      "ItemLookToPoint",
      [](auto& r) {
        r.m_itemId = 12;
        r.m_fTargetX = 2;
        r.m_fTargetY = 8;
        r.m_fTargetZ = 32;
      },
      "00 18 00 C0 C1 C2"));
  c.push_back(Ev<ItemChangeState>(
      "ItemChangeState",
      [](auto& r) {
        r.m_itemId = 12;
        r.m_iNewState = static_cast<int32_t>(EItemStates::Death);
        r.m_iOldState = static_cast<int32_t>(EItemStates::Idle);
      },
      "00 18 00 02 00"));
  c.push_back(Ev<ItemTeleport>(
      "ItemTeleport",
      [](auto& r) {
        r.m_itemId = 12;
        r.m_fTargetX = 2;
        r.m_fTargetY = 8;
        r.m_fTargetZ = 32;
        r.m_fRotation = 0.5f;
      },
      "00 18 00 C0 C1 C2 BF"));
  c.push_back(Ev<ItemProperties>(
      "ItemProperties",
      [](auto& r) {
        r.m_itemId = 31;
        r.m_revisionId = 1;
        r.m_properties = EveryKindBag();
      },
      std::string("00 3E 00 02") + kEveryKindBag));
  // Only the new values are set, yet the other six maps of that bag are still written as 00 00,
  // because a map's place in the bag is what identifies its kind.
  c.push_back(Ev<ItemPropertiesChanged>(
      "ItemPropertiesChanged",
      [](auto& r) {
        r.m_itemId = 31;
        r.m_revisionId = 2;
        r.m_newValues->SetInt("xp", 30);
      },
      "00 3E 00 04 00 00 00 00 02 42 78 70 3C 00 00 00 00 00 00 00 00 00 00"));
  c.push_back(Ev<SceneObjectReplication>(
      "SceneObjectReplication",
      [](auto& r) {
        r.m_id = 4;
        r.m_compaund = nullptr;
      },
      std::string("00 08") + kEmptyBag + " 01"));
  c.push_back(Ev<SceneObjectEvent>(
      "SceneObjectEvent",
      [](auto& r) {
        r.m_id = 4;
        r.m_params->SetInt("itemid", 31);
      },
      "00 08 00 00 00 00 00 02 46 69 74 65 6D 69 64 3E 00 00 00 00 00 00 00 00 00 00"));
  c.push_back(Ev<CreateInteractor>(
      "CreateInteractor",
      [](auto& r) {
        r.m_interactorId = 2;
        r.m_instanceId = 7;
        r.m_objects->push_back(31);
        r.m_objects->push_back(40);
      },
      "00 04 0E 00 04 3E 50"));
  c.push_back(Ev<DestroyInteractor>(
      "DestroyInteractor", [](auto& r) { r.m_instanceId = 7; }, "00 0E"));
  // Unset members still take up bytes: the lone 40 after the name is an empty string, and the 01
  // after m_isVip is the default clan id of -1. The default equipment slot is 00 01 01 02 01 01,
  // so it is not all zeros. m_isVip is an int here, so 1 becomes 02, whereas the chat message
  // stores it as the raw byte 01.
  c.push_back(Ev<Rc2Sv_AddPlayer>(
      "Rc2Sv_AddPlayer",
      [](auto& r) {
        r.m_accountId = 9;
        r.m_token = "t";
        r.m_vehicleId = 49;
        r.m_customHatId = -1;
        r.m_name = "n";
        r.m_xp = 300;
        r.m_teamId = 1;
        r.m_vehicleHardness = 2;
        r.m_vehicleAttackSpeed = 3;
        r.m_vehicleSpeed = 4;
        r.m_vehicleDamage = 5;
        r.m_isVip = 1;
        r.m_equip = NewMap<int32_t, base::Ptr<ItemEquipmentSlotInfo>>();
        r.m_equip->Add(0, base::New<ItemEquipmentSlotInfo>());
        r.m_weaponSkins = NewMap<int32_t, int32_t>();
        r.m_weaponSkins->Add(57, 3);
      },
      "00 12 41 74 62 01 41 6E 40 D8 04 02 04 06 08 0A 02 01 00 02 00 00 01 01 02 01 01"
      " 00 02 72 06"));
  c.push_back(Ev<Rc2Cl_JoinGame>(
      "Rc2Cl_JoinGame",
      [](auto& r) {
        r.m_host = "h:1";
        r.m_token = "t";
        r.m_levelName = "map";
        r.m_gameRules = EGameRules::TEAM_BATTLE_ROYALE;
      },
      "00 43 68 3A 31 41 74 43 6D 61 70 08"));
  c.push_back(Ev<GameEnd>(
      "GameEnd",
      [](auto& r) {
        r.m_winnerTeamId = 2;
        r.m_results = NewList<base::Ptr<GameEndPlayerResult>>();
      },
      "00 04 00 00 01"));
  c.push_back(Ev<Rc2Sv_CreateWorld>(
      "Rc2Sv_CreateWorld",
      [](auto& r) {
        r.m_levelName = "m";
        r.m_token = "t";
        r.m_rulesId = 2;
      },
      "00 41 6D 41 74 04 40"));
  c.push_back(Ev<Rc2Cl_StartSale>(
      "Rc2Cl_StartSale",
      [](auto& r) {
        r.m_saleToken = "s";
        r.m_vehicleId = 49;
      },
      "00 41 73 62"));
  c.push_back(Ev<Rc2Cmd_Message>(
      "Rc2Cmd_Message",
      [](auto& r) {
        r.m_message = "m";
        r.m_type = 1;
      },
      "00 41 6D 01"));
  // CE 0F is the account type: 0x4E plus 0x0F shifted left by seven gives 1998, which halves to
  // 999. The time 63 doubles to 126 and still fits in one byte, 7E; 64 would need two.
  c.push_back(Ev<Rc2Cl_ChatMessage>(
      "Rc2Cl_ChatMessage",
      [](auto& r) {
        r.m_messageType = static_cast<uint8_t>(EChatMessageType::ePRIVATE);
        r.m_channelId = 2;
        r.m_name = "n";
        r.m_message = "hi";
        r.m_messageId = 3;
        r.m_time = 63;
        r.m_accountType = static_cast<int32_t>(EAccountType::eCHAT_MODERATOR);
        r.m_messagerAccId = 9;
        r.m_isVip = 1;
        r.m_level = 10;
      },
      "00 01 04 41 6E 42 68 69 06 7E CE 0F 12 01 14"));
  c.push_back(Ev<Rc2Cl_AddFriendRequest>(
      "Rc2Cl_AddFriendRequest",
      [](auto& r) {
        r.m_senderAccId = 9;
        r.m_senderName = "n";
      },
      "00 12 41 6E"));
  c.push_back(Ev<Rc2Cl_ChangeFriendState>(
      "Rc2Cl_ChangeFriendState",
      [](auto& r) {
        r.m_friendId = 9;
        r.m_online = true;
        r.m_name = "n";
        r.m_exp = 300;
      },
      "00 12 01 00 41 6E D8 04"));
  c.push_back(Ev<Rc2Cl_ChangeGroupState>(
      "Rc2Cl_ChangeGroupState",
      [](auto& r) {
        r.m_accId = 9;
        r.m_state = static_cast<uint8_t>(EGroupStateCommand::eADD_MEMBER);
        r.m_name = "n";
      },
      "00 12 02 41 6E"));
  c.push_back(Ev<Rc2Cl_GroupRequest>(
      "Rc2Cl_GroupRequest",
      [](auto& r) {
        r.m_accId = 9;
        r.m_name = "n";
      },
      "00 12 41 6E"));
  // The upgrade levels are raw bytes, 01 to 05. Compare PlayerGameResult, where the same values
  // are ints and come out doubled as 02 to 0A.
  c.push_back(Ev<Rc2Cl_ChangeItemUpgrade>(
      "Rc2Cl_ChangeItemUpgrade",
      [](auto& r) {
        r.m_itemId = 100;
        r.m_upgradeTower = 1;
        r.m_upgradeGun = 2;
        r.m_upgradeArmor = 3;
        r.m_upgradeEngine = 4;
        r.m_upgradeTrack = 5;
      },
      "00 C8 01 01 02 03 04 05"));
  c.push_back(Ev<Sv2Cl_ShowEmoji>(
      "Sv2Cl_ShowEmoji",
      [](auto& r) {
        r.m_itemId = 31;
        r.m_emoji = "e";
      },
      "00 3E 41 65"));
  // The row travels under its key 3 (06) as a run of cells, each a presence byte, a value and a
  // null flag. The id is 00 06 00 and exp is 00 C8 01 00. A default cell such as gold is present
  // but null, 00 00 01, while a cell that was never assigned is a single 01. The zeros on either
  // side are the four empty tables before exp_info and the six after it.
  c.push_back(Ev<Rc2Cl_UpdateStaticDb>(
      "Rc2Cl_UpdateStaticDb",
      [](auto& r) {
        r.m_version = "v2";
        r.m_replication->m_version = "v2";
        ::StaticData::exp_info row;
        row.id = base::New<Sql2Cs::IntCell>(3, false);
        row.exp = base::New<Sql2Cs::IntCell>(100, false);
        row.gold = base::New<Sql2Cs::IntCell>();
        row.gold_looser = base::New<Sql2Cs::IntCell>(1, false);
        ::StaticData::AddRow(*r.m_replication->exp_info, std::move(row));
      },
      "00 42 76 32 00 42 76 32 00 00 00 00 00 00 00 00"
      " 00 02 06 00 00 06 00 00 C8 01 00 00 00 01 01 01 01 00 02 00"
      " 00 00 00 00 00 00 00 00 00 00 00 00"));
  c.push_back(Ev<Rc2Cl_QuestionTask>(
      "Rc2Cl_QuestionTask",
      [](auto& r) {
        r.m_guid = "g";
        r.m_text = "q?";
      },
      "00 41 67 42 71 3F"));
  c.push_back(Ev<Rc2Cl_UpdateClanInfo>(
      "Rc2Cl_UpdateClanInfo", [](auto& r) { r.m_clanId = 7; }, "00 0E"));
  c.push_back(Ev<ItemSynchPos>(
      "ItemSynchPos",
      [](auto& r) {
        r.m_x = 2;
        r.m_y = 8;
        r.m_z = 32;
        r.m_r = 0.5f;
      },
      "00 C0 C1 C2 BF"));
  c.push_back(Ev<ItemJump>(
      "ItemJump",
      [](auto& r) {
        r.m_itemId = 12;
        r.m_itemType = 0;
      },
      "00 18 00"));
  c.push_back(Ev<PlayerGameResult>(
      "PlayerGameResult",
      [](auto& r) {
        r.m_kills = 1;
        r.m_addGolds = 2;
        r.m_addMoney = 3;
        r.m_addXp = 4;
        r.m_place = 5;
      },
      "00 02 04 06 08 0A"));
  c.push_back(Ev<ItemChangeWeaponInSlot>(
      "ItemChangeWeaponInSlot",
      [](auto& r) {
        r.m_itemId = 31;
        r.m_slot = 2;
        r.m_value = base::New<ItemEquipmentSlotInfo>();
        r.m_value->m_itemInstanceId = 100;
        r.m_value->m_weaponId = 57;
        r.m_value->m_count = 3;
        r.m_value->m_upgrades = base::New<ItemEquipmentSlotUpgrades>();
        r.m_value->m_upgrades->m_fireRate = 1;
      },
      "00 3E 04 00 C8 01 72 06 01 00 00 00 00 00 02"));
  c.push_back(Ev<ItemWeaponChangeState>(
      "ItemWeaponChangeState",
      [](auto& r) {
        r.m_itemId = 31;
        r.m_slot = 1;
        r.m_state = 2;
        r.m_bullets = 30;
        r.m_bulletsInStorage = 180;
      },
      "00 3E 01 02 3C E8 02"));
  // damage is not written as a doubled varint, which would give D0 0F for 1000. Its value appears
  // as the plain low-first bytes E8 03, that is 0x03E8.
  c.push_back(Ev<Sv2Cl_DamageInfo>(
      "Sv2Cl_DamageInfo",
      [](auto& r) {
        r.casterItemId = 31;
        r.chunkId = 2;
        r.damage = 1000;
        r.rewardXp = 2;
        r.rewardGold = 0.5f;
        r.targetItemId = 40;
      },
      "00 3E 02 02 E8 03 C0 BF 50"));
  // The optional parts are nested objects: the new nav point and the new path are present here,
  // and the 01 between them is a part left null. Setting svPos to a non-zero vector makes its
  // bytes differ from the default.
  c.push_back(Ev<Sv2Cl_AiChangeState>(
      "Sv2Cl_AiChangeState",
      [](auto& r) {
        r.itemId = 40;
        r.messageId = 3;
        r.newNavPoint = base::New<Sv2Cl_AiChangeState::NewNavPoint>();
        r.newNavPoint->navPointId = 1;
        r.newNavPoint->navTargetPoint = V(2, 8, 32);
        r.newPath = base::New<Sv2Cl_AiChangeState::NewPath>();
        r.newPath->path = NewList<base::Ptr<Vec3>>();
        r.newPath->path->push_back(V(0, 0, 0));
        r.svPos = V(1, 2, 3);
      },
      "00 50 06 00 02 00 C0 C1 C2 01 00 00 02 00 80 80 80 00 02 80 3F C0 02 40 40"));
  return c;
}

// Reads from offset 0 because the case hex has no leading code byte; the code argument alone
// selects the record type.
base::Ptr<Data> Decode(EDataType code, const std::string& hex) {
  auto bytes = Hex(hex);
  return EventDataReader::From(bytes, static_cast<uint8_t>(code), 0);
}

// Takes the event code from a default-constructed T, so a test names only the type. A decoded
// record of another type makes the cast come back empty, and throwing then fails the test before a
// caller dereferences a null pointer.
template <class T>
base::Ptr<T> DecodeAs(const std::string& hex) {
  base::Ptr<T> r = base::Cast<T>(Decode(T().Type(), hex));
  if (!r) throw base::NullReference();
  return r;
}

// ---- Bodies ----------------------------------------------------------------------------------

TEST(EventCatalogBodies, EveryRecordEncodesToItsWorkedBytesAndBack) {
  for (const EventCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    base::Ptr<Data> record = c.make();
    EXPECT_EQ(base::EnumName(record->Type()), c.name);
    // The expected text goes through Hex and back so that both sides have the same spacing; the
    // table's strings do not.
    EXPECT_EQ(ToHex(record->To()), ToHex(Hex(c.hex)));
    // Decodes the hand-written bytes instead of the output of To(), so the reader is checked
    // independently of the writer.
    base::Ptr<Data> back = Decode(record->Type(), c.hex);
    EXPECT_TRUE(protocol_test::SameRecord(*record, *back));
  }
}

// Type descriptors are compared by address, which works as identity. The 38 is the forty codes
// less the two unregistered ones; registering another event fails here until the number is raised
// and a case is added to the table.
TEST(EventCatalogBodies, EveryRegisteredRecordHasACase) {
  std::set<const base::TypeDesc*> covered;
  for (const EventCase& c : Cases()) covered.insert(&c.make()->GetType());
  ASSERT_EQ(EventRecordTypes().size(), 38u);
  for (base::TypeFn type : EventRecordTypes()) EXPECT_TRUE(covered.count(&type())) << type().name;
}

// Cuts each encoded body short and compares what decodes with the original record. The callback
// puts the code back in front and reads from offset 1, so this also exercises bodies that do not
// begin at the start of the buffer.
TEST(EventCatalogBodies, BodiesCutAtEveryLengthKeepTheirPrefix) {
  for (const EventCase& c : Cases()) {
    base::Ptr<Data> record = c.make();
    const uint8_t code = record->EventDataId();
    protocol_test::ExpectCutsKeepPrefix(
        c.name, *record, record->To(),
        [&](std::span<const uint8_t> cut) -> std::shared_ptr<const base::Object> {
          std::vector<uint8_t> frame = {code};
          frame.insert(frame.end(), cut.begin(), cut.end());
          return EventDataReader::From(frame, code, 1).shared();
        });
  }
}

// A body may end after any member, and the members that follow keep the values given by the
// record's constructor. The expected defaults are therefore part of the format: an id of -1 must
// not turn into 0, which is a value a sender could write.
TEST(EventCatalogBodies, DefaultsForMissingMembers) {
  // Bodies that end before the member with a stated default.
  for (EDataType code : {EDataType::ItemDestroyed, EDataType::ItemJump, EDataType::ItemLookToPoint,
                         EDataType::ItemMoved, EDataType::ItemProperties,
                         EDataType::ItemPropertiesChanged, EDataType::ItemTeleport}) {
    // The single 00 only says the record is present; no member follows it.
    base::Ptr<Data> r = Decode(code, "00");
    // The seven records are handled through the base type here, so the member is looked up by name
    // in the type description.
    const base::Member* id = r->GetType().Find("m_itemId");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->Get<int32_t>(protocol_test::Whole(*r)), -1) << base::EnumName(code);
  }
  EXPECT_EQ(DecodeAs<Rc2Cl_UpdateClanInfo>("00")->m_clanId, -1);
  EXPECT_EQ(DecodeAs<Rc2Sv_AddPlayer>("00 12")->m_clanId, -1);
  auto group = DecodeAs<Rc2Cl_ChangeGroupState>("00 12");
  EXPECT_EQ(group->m_state, static_cast<uint8_t>(EGroupStateCommand::eNOT_READY));
  EXPECT_EQ(group->m_name, "");
  // Host "h", then an empty token and level name (40 each), then the end of the body, which leaves
  // the rules at their default.
  auto join = DecodeAs<Rc2Cl_JoinGame>("00 41 68 40 40");
  EXPECT_EQ(join->m_host, "h");
  EXPECT_EQ(join->m_gameRules, EGameRules::UNDEFINED);
  EXPECT_EQ(DecodeAs<WorldExited>("00")->m_strWorldName, "");
  EXPECT_EQ(DecodeAs<Rc2Cl_QuestionTask>("00")->m_text, "");

  // A moved item's default position is a vector of its own; the bot's is the shared zero.
  auto moved = DecodeAs<ItemMoved>("00 06");
  ASSERT_TRUE(moved->m_position);
  EXPECT_EQ(*moved->m_position, Vec3(0, 0, 0));
  EXPECT_NE(moved->m_position.get(), Vec3::ZERO().get());
  // Both temporaries live until the end of the full expression, so the addresses cannot match
  // merely because memory was reused.
  EXPECT_NE(ItemMoved().m_position.get(), ItemMoved().m_position.get());
  auto ai = DecodeAs<Sv2Cl_AiChangeState>("00 50 06 01 01 01");
  EXPECT_EQ(ai->svPos.get(), Vec3::ZERO().get());
  // A receiver holding the shared zero cannot change it for the others.
  static_assert(!std::is_assignable_v<decltype((ai->svPos->x)), float>);
  // The three 01 bytes are null parts, which must be present for the reader to reach the position
  // after them.
  auto aiPos = DecodeAs<Sv2Cl_AiChangeState>("00 50 06 01 01 01 00 02 80 3F C0 02 40 40");
  EXPECT_EQ(*aiPos->svPos, Vec3(1, 2, 3));
  EXPECT_EQ(*Vec3::ZERO(), Vec3(0, 0, 0));

  // A bag marked absent decodes as none; a body that ends before it keeps a new empty bag.
  EXPECT_FALSE(DecodeAs<ItemProperties>("00 3E 00 02 01")->m_properties);
  auto kept = DecodeAs<ItemProperties>("00 3E 00 02");
  ASSERT_TRUE(kept->m_properties);
  EXPECT_TRUE(kept->m_properties->ToHashtable().empty());
  EXPECT_NE(ItemProperties().m_properties.get(), ItemProperties().m_properties.get());
  auto interactor = DecodeAs<CreateInteractor>("00 04");
  ASSERT_TRUE(interactor->m_objects);
  EXPECT_TRUE(interactor->m_objects->empty());
}

// A received update has to build its own set of tables. If a default or decoded record shared a
// table with StaticDb, merely reading an event would alter game data already in use. Both pointers
// and row counts are compared to rule that out.
TEST(EventCatalogBodies, DatabaseUpdateNeverReachesTheLiveTables) {
  ::StaticData::Data& live = StaticDb::Instance();
  // Taken before anything is decoded, so the comparison at the end can detect a row added to the
  // live table.
  const size_t liveExp = live.exp_info->size();

  Rc2Cl_UpdateStaticDb fresh;
  EXPECT_EQ(fresh.m_version, "");
  ASSERT_TRUE(fresh.m_replication);
  const auto& t = *fresh.m_replication;
  // A new replication starts with the built-in data version, although the event's own version
  // string starts empty.
  EXPECT_EQ(t.m_version, ::StaticData::Data::DATA_VERSION);
  EXPECT_TRUE(t.bullet->empty() && t.interactor->empty() && t.vehicle->empty() &&
              t.weapon->empty() && t.exp_info->empty() && t.levelup->empty() &&
              t.weapon_upgrade->empty() && t.box->empty() && t.bundles->empty() &&
              t.box_item->empty() && t.box_item_drop->empty());
  EXPECT_NE(t.exp_info.get(), live.exp_info.get());
  EXPECT_NE(t.weapon.get(), live.weapon.get());
  EXPECT_NE(Rc2Cl_UpdateStaticDb().m_replication.get(), fresh.m_replication.get());

  // Decoding an update with an exp_info row fills the event's own table only.
  auto update = DecodeAs<Rc2Cl_UpdateStaticDb>(
      "00 42 76 32 00 42 76 32 00 00 00 00 00 00 00 00"
      " 00 02 06 00 00 06 00 00 C8 01 00 00 00 01 01 01 01 00 02 00"
      " 00 00 00 00 00 00 00 00 00 00 00 00");
  // Must be an ASSERT, as the lookup of key 3 below relies on the row being there.
  ASSERT_EQ(update->m_replication->exp_info->size(), 1u);
  const auto& row = *update->m_replication->exp_info->at(3);
  EXPECT_EQ(row.id->Value(), 3);
  EXPECT_FALSE(row.id->IsNull());
  EXPECT_EQ(row.exp->Value(), 100);
  // Two kinds of missing value stay distinct after decoding: gold is a cell whose null flag is
  // set, while exp_winner has no cell at all.
  EXPECT_TRUE(row.gold->IsNull());
  EXPECT_FALSE(row.exp_winner);
  EXPECT_EQ(row.gold_looser->Value(), 1);
  EXPECT_EQ(live.exp_info->size(), liveExp);
  EXPECT_NE(update->m_replication->exp_info.get(), live.exp_info.get());
}

// ---- Codes and the registry ------------------------------------------------------------------

TEST(EventCatalogCodes, RegistryHoldsEveryCodeButEighteenAndNineteen) {
  EventRegistry& registry = EventDataReader::Registry();
  for (int code = 0; code < 40; ++code) {
    const base::TypeDesc* type = registry.Find(static_cast<uint8_t>(code));
    if (code == 18 || code == 19) {
      EXPECT_EQ(type, nullptr) << code;
      continue;
    }
    EXPECT_NE(type, nullptr) << code;
  }
  for (const EventCase& c : Cases()) {
    base::Ptr<Data> r = c.make();
    EXPECT_EQ(registry.Find(r->EventDataId()), &r->GetType()) << c.name;
  }
  // Other records accept this body, so the exception below comes from the code and not from the
  // bytes.
  auto body = Hex("00");
  // 40 is the first value past the range and 200 is far beyond it. The code is widened to int in
  // the message because a uint8_t would print as a character.
  for (uint8_t code : {uint8_t{18}, uint8_t{19}, uint8_t{40}, uint8_t{200}})
    EXPECT_THROW(EventDataReader::From(body, code, 0), base::DecodeError) << int{code};
}

// Pins names and numbers that other code may depend on, with the spelling exactly as declared. A
// value without an enumerator is rendered as its number, so error texts for unknown codes remain
// readable.
TEST(EventCatalogCodes, NamesAndEnumerations) {
  EXPECT_EQ(base::EnumName(EDataType::Cl2Rc_StartRevardedAds), "Cl2Rc_StartRevardedAds");
  EXPECT_EQ(base::EnumName(EDataType::Cl2Rc_FinishRevardedAds), "Cl2Rc_FinishRevardedAds");
  EXPECT_EQ(static_cast<int>(EDataType::COUNT), 40);
  EXPECT_EQ(base::EnumName(EDataType::COUNT), "COUNT");
  EXPECT_EQ(base::EnumName(static_cast<EDataType>(200)), "200");
  EXPECT_EQ(EventDataReader::InvalidEventText(EventDataReader::kAccountPrefix,
                                              static_cast<EDataType>(41)),
            "RC_NET: Invalid reading event data! Event:41");
  EXPECT_EQ(static_cast<int>(EItemType::Weapon), 2);
  EXPECT_EQ(static_cast<int>(EItemStates::Hide), 2);
  EXPECT_EQ(static_cast<int>(EAiType::Turret), 2);
  EXPECT_EQ(static_cast<int>(EGroupStateCommand::eSTART_LOBBY), 6);
  // The sizes match how the members are written: item and AI types go out as one raw byte, while
  // item states are cast to int32_t and doubled, so Death is 02 in the ItemChangeState case.
  static_assert(sizeof(EItemType) == 1 && sizeof(EAiType) == 1 && sizeof(EItemStates) == 4);
}

// A receiver that handles only the jump event.
class JumpOnly : public IEventDataDb {
 public:
  // Returning null is how a receiver declines a code. The handler captures this, so the JumpOnly
  // object must outlive any handler it hands out.
  base::Ptr<IEventHandler> Instance(EDataType code) override {
    if (code != EDataType::ItemJump) return nullptr;
    return base::New<EventHandler<ItemJump>>([this](const base::Ptr<ItemJump>& e) { got = e; });
  }
  base::Ptr<ItemJump> got;
};

// ReadData asks the receiver for a handler first and returns null when there is none. Were the
// junk decoded anyway, the call could throw or produce a record instead of quietly returning
// nothing.
TEST(EventCatalogCodes, UnhandledCodesAreNotDecoded) {
  JumpOnly db;
  // Not a body of anything: an unhandled code must not reach the decoder.
  auto junk = Hex("FF FF FF");
  EXPECT_FALSE(EventDataReader::ReadData(db, EDataType::ItemSynchPos, junk, 0));
  EXPECT_FALSE(EventDataReader::ReadData(db, EDataType::Cl2Rc_StartRevardedAds, junk, 0));
  // Offset 1 skips the leading 22; the body that remains is 00 18 00, which is item 12 with type
  // 0.
  auto jump = Hex("22 00 18 00");
  base::Ptr<IEventHandler> h = EventDataReader::ReadData(db, EDataType::ItemJump, jump, 1);
  ASSERT_TRUE(h);
  // Running the handler passes the decoded event to the lambda, which stores it in db.got for the
  // checks that follow.
  EXPECT_TRUE(h->Exec());
  ASSERT_TRUE(db.got);
  EXPECT_EQ(db.got->m_itemId, 12);
}

}  // namespace
