// The compiled rows of `text`: keys in order, the rows given in full and the rules that every
// supplied text keeps (plain text, the blanks at the end, the letters of each language).
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/staticdb/CompiledRows.h"

namespace {

using compiled_rows::Db;
using compiled_rows::Str;

// One expected pair of row id and key. The string_view copies nothing, which is fine here because
// it points at a string literal that lives as long as the program.
struct IdKey {
  int64_t id;
  std::string_view key;
};

// The order of the entries is itself checked, so a new row must go where its id falls. Id 38 has
// no entry: up to id 37 an entry sits at index id - 1 and from id 39 on at index id - 2, so id 39
// is found at index 37. Spellings such as LABLE, REFRASH and CLOASE are compared letter for letter
// with the stored keys, so correcting one here alone makes the test fail.
const IdKey kKeys[] = {
    {1, "START_SCREEN.BTN.ENTER_WITH_PASSWORD"},
    {2, "START_SCREEN.LABLE.SOCIAL_ENTER"},
    {3, "OR"},
    {4, "START_SCREEN.LABLE.SOCIAL_LIST"},
    {5, "START_SCREEN.ERROR.GOOGLE_PLAY"},
    {6, "BUTTON.SUPPORT"},
    {7, "START_SCREEN.ERROR.GAME_CENTER"},
    {8, "START_SCREEN.ERROR.VERSION"},
    {9, "BUTTON.UPDATE"},
    {10, "EMAIL"},
    {11, "PASSWORD"},
    {12, "SAVE_PASSWORD"},
    {13, "BUTTON.LOGIN"},
    {14, "BUTTON.REGISTRATION"},
    {15, "BUTTON.I_CANT_LOGIN"},
    {16, "ERROR.INVALID_LOGIN"},
    {17, "PASSWORD_COPY"},
    {18, "ERROR.INVALID_EMAIL"},
    {19, "ERROR.INVALID_PASSWORD_COPY"},
    {20, "LABLE.CONNECT_TO_SERVER"},
    {21, "LABLE.CONNECT_TO_GAME_CENTER"},
    {22, "LABLE.CONNECT_TO_GOOGLE_PLAY"},
    {23, "BUTTON.CANCEL"},
    {24, "OPTIONS"},
    {25, "OPTIONS.CONTROLS"},
    {26, "ADJUST"},
    {27, "OPTIONS.SOUND"},
    {28, "OPTIONS.RENDER_QUALITY"},
    {29, "OPTIONS.REGION"},
    {30, "BUTTON.APPLY"},
    {31, "BUTTON.START_GAME"},
    {32, "LABLE.ONLY_BUY"},
    {33, "GETMONEY.BUTTON.BUY_COINS"},
    {34, "GETMONEY.BUTTON.BUY_CUBES"},
    {35, "LABLE.SALE"},
    {36, "SALEROOM.ONLY_NOW"},
    {37, "SALEROOM.1000FREE"},
    {39, "INGAME.VICTORY"},
    {40, "INGAME.DEFEAT"},
    {41, "BUTTON.CONTINUE"},
    {42, "LABLE.NAME"},
    {43, "LABLE.KILLS"},
    {44, "LABLE.DEAD"},
    {45, "LABLE.REWARD"},
    {46, "INGAME.FRIEND"},
    {47, "CHANGE_NAME.HEADER"},
    {48, "CHANGE_NAME.RULES"},
    {49, "CHANGE_NAME.PLACEHOLDER"},
    {50, "LABLE.WAIT"},
    {51, "INGAME.NONAME"},
    {52, "BUTTON.OPTIONS"},
    {53, "INGAME.EXIT_BATTLE"},
    {54, "BUTTON.OPEN"},
    {55, "BUTTON.BACK"},
    {56, "INGAME.RESPAWN"},
    {57, "OPTIONS.CONTROL_OPTIONS"},
    {58, "OPTIONS.CONTROL_TYPE"},
    {59, "ENABLE"},
    {60, "DISABLE"},
    {61, "RENDER.BEST"},
    {62, "RENDER.GOOD"},
    {63, "RENDER.BAD"},
    {64, "REGION.RU"},
    {65, "REGION.EU"},
    {66, "REGION.MOON"},
    {67, "ROLE_PARAM.HARDNESS"},
    {68, "ROLE_PARAM.DAMAGE"},
    {69, "ROLE_PARAM.SPEED"},
    {70, "ROLE_PARAM.ATTACK_SPEED"},
    {71, "TUTORIAL.SLIDE01_01"},
    {72, "TUTORIAL.SLIDE01_02"},
    {73, "TUTORIAL.SLIDE01_03"},
    {74, "TUTORIAL.SLIDE01_04"},
    {75, "TUTORIAL.SLIDE02_01"},
    {76, "TUTORIAL.SLIDE02_02"},
    {77, "TUTORIAL.SLIDE02_03"},
    {78, "TUTORIAL.SLIDE02_04"},
    {79, "TUTORIAL.SLIDE03_01"},
    {80, "TUTORIAL.SLIDE03_02"},
    {81, "TUTORIAL.SLIDE03_03"},
    {82, "TUTORIAL.SLIDE03_04"},
    {83, "TUTORIAL.SLIDE03_05"},
    {84, "TUTORIAL.SLIDE03_06"},
    {85, "TUTORIAL.SLIDE03_07"},
    {86, "TUTORIAL.SLIDE03_08"},
    {87, "TUTORIAL.SLIDE03_09"},
    {88, "TUTORIAL.SLIDE03_10"},
    {89, "TUTORIAL.SLIDE03_11"},
    {90, "TUTORIAL.SLIDE03_12"},
    {91, "TUTORIAL.SLIDE03_13"},
    {92, "TUTORIAL.SLIDE03_14"},
    {93, "TUTORIAL.SLIDE03_15"},
    {94, "TUTORIAL.SLIDE03_16"},
    {95, "TUTORIAL.SLIDE03_17"},
    {96, "TUTORIAL.SLIDE03.HEADER1"},
    {97, "TUTORIAL.SLIDE03.HEADER2"},
    {98, "TUTORIAL.SLIDE03.HEADER3"},
    {99, "SOCIAL.HEADER"},
    {100, "SOCIAL.SELECT_CHANNEL"},
    {101, "SOCIAL.FIND_FRIEND"},
    {102, "SOCIAL.CHAT_INPUT_MSG"},
    {103, "SOCIAL.CHAT_FRIEND_LIST_HEADER"},
    {104, "SOCIAL.CHAT_CHANNELS"},
    {105, "SOCIAL.CHAT_CHANNEL_RU"},
    {106, "SOCIAL.CHAT_CHANNEL_EN"},
    {107, "SOCIAL.CHAT_CHANNEL_GE"},
    {108, "SOCIAL.CHAT_CHANNEL_FR"},
    {109, "WIP"},
    {110, "SOCIAL.CHAT_BANNED"},
    {111, "SOCIAL.CHAT_BANNED_BEGIN"},
    {112, "SOCIAL.CHAT_BANNED_END"},
    {113, "LOBBY.FIND_GAME"},
    {114, "START_SCREEN.ERROR.WIFI"},
    {115, "BUTTON.REFRASH"},
    {116, "HINT01"},
    {117, "START_SCREEN.START_GAME"},
    {118, "BUTTON.READY"},
    {119, "BUTTON.NOT_READY"},
    {120, "MSG.ADD_TO_GROUP"},
    {121, "MSG.ADD_FRIEND"},
    {122, "LABLE.GROUP"},
    {123, "BUTTON.CLOASE"},
    {124, "BUTTON.ADD_TO_FRIEND"},
    {125, "LABLE.LEVEL"},
    {126, "LABLE.ONLINE"},
    {127, "LABLE.FIND_FRIEND_ERR"},
    {128, "BUTTON.ADD_TO_GROUP"},
    {129, "UPGRADE_NAME_eTOWER"},
    {130, "UPGRADE_NAME_eCANNON"},
    {131, "UPGRADE_NAME_eARMOR"},
    {132, "UPGRADE_NAME_eTRACK"},
    {133, "UPGRADE_NAME_eENGINE"},
    {134, "UPGRADE_INFO_eTOWER"},
    {135, "UPGRADE_INFO_eCANNON"},
    {136, "UPGRADE_INFO_eARMOR"},
    {137, "UPGRADE_INFO_eTRACK"},
    {138, "UPGRADE_INFO_eENGINE"},
};

// Steps through the table and kKeys side by side with one index instead of looking ids up. That is
// what tests the order: a misplaced row fails at its own position even though its id exists.
TEST(TextTable, HoldsTheKeysInAscendingIdWithoutRow38) {
  // Ids 1 to 138 with one gap give 137 rows.
  ASSERT_EQ(Db().text->size(), 137u);
  // Both size checks are ASSERTs because the loop indexes kKeys by position. If the table were
  // longer than the array, going on would read past its end.
  ASSERT_EQ(Db().text->size(), std::size(kKeys));
  size_t i = 0;
  for (const auto& [id, row] : *Db().text) {
    SCOPED_TRACE(kKeys[i].id);
    EXPECT_EQ(id, kKeys[i].id);
    // The id is held twice, as the key of the table and as a cell of the row, and the two must
    // agree.
    EXPECT_EQ(row->id->Value(), id);
    EXPECT_EQ(Str(row->key), kKeys[i].key);
    // Comparing with an empty list, rather than testing a count, makes a failure print what the
    // helper returned.
    EXPECT_EQ(compiled_rows::UnvaluedCells(*row), std::vector<std::string>{});
    ++i;
  }
  // The walk above already implies the gap; this states it directly, so that filling id 38 fails
  // with a clear message.
  EXPECT_FALSE(Db().text->ContainsKey(38));
}

// One row with its key and three texts, for rows that are pinned exactly. The texts are compared
// as C strings, so an expected value ends at its first zero byte.
struct FullRow {
  int64_t id;
  const char *key, *ru, *en, *pl;
};

// clang-format off
const FullRow kFullRows[] = {
    {1, "START_SCREEN.BTN.ENTER_WITH_PASSWORD", "Войти с паролем", "Login with password", "Logowanie przy użyciu hasła "},
    {3, "OR", "Или", "Or", "Lub "},
    {5, "START_SCREEN.ERROR.GOOGLE_PLAY", "Невозможно выполнить вход в Google Play", "Unable to login Google Play", "Nie można się zalogować z Google Play "},
    {7, "START_SCREEN.ERROR.GAME_CENTER", "Невозможно выполнить вход в Apple Game Center", "Unable to login Apple Game Center", "Nie można się zalogować z Apple Game Center "},
    {8, "START_SCREEN.ERROR.VERSION", "Вы используете устаревший клиент. Пожалуйста, обновитесь.", "You are using old client version. Please, update your client.", "Używasz starej wersji klienta. Proszę zaktualizować klienta. "},
    {16, "ERROR.INVALID_LOGIN", "Неправильный логин/пароль", "Invalid login or password", "Niepoprawny login lub hasło "},
    {18, "ERROR.INVALID_EMAIL", "Адрес электронной почты занят", "The e-mail address is already used", "Adres e-mail jest już używany "},
    {19, "ERROR.INVALID_PASSWORD_COPY", "Пароли не совпадают", "This password does not match that entered in the password field, please try again", "To hasło nie pasuje, która weszła w polu hasła, spróbuj ponownie "},
    {20, "LABLE.CONNECT_TO_SERVER", "Подключение к серверу...", "Connecting to the server...", "Łączenie z serwerem ... "},
    {37, "SALEROOM.1000FREE", "Купи танк - получи 1000", "Buy a tank - get 1000", "Sprzedam zbiornik - dostajesz 1000 "},
    {48, "CHANGE_NAME.RULES", "Имя должно содержать до 12 букв и/или цифр.", "Your name must be less than 12 characters and/or symbols.", "Imię i nazwisko musi być mniejsza niż 12 znaków i / lub symbole. "},
    {64, "REGION.RU", "USA", "USA", "USA"},
    {75, "TUTORIAL.SLIDE02_01", "Текущий запас прочности баз", "Current base durability ", "Obecna siła Podstawa rezerwy "},
    {110, "SOCIAL.CHAT_BANNED", "Чат заблокирован до:", "Chat banned until", "Czat zakazane dopóki "},
    {111, "SOCIAL.CHAT_BANNED_BEGIN", "Пользователь", "User", "Uzytkownik "},
    {112, "SOCIAL.CHAT_BANNED_END", "заблокирован. Он больше не может пользоваться чатом.", "is banned from chat.", "zostaje wyrzucony z czatu. "},
    {113, "LOBBY.FIND_GAME", "Поиск игры...", "Search game...", "POSZUKIWANIA GRA ... "},
    {114, "START_SCREEN.ERROR.WIFI", "Для игры требуется подключение к интернет. Проверьте наличие подключения.", "You need to be online to play. Please, check your Internet connection.", "Trzeba być online, aby grać TALMIRO. Proszę sprawdzić swoje połączenie z Internetem. "},
    {118, "BUTTON.READY", "Готов", "READY", "Gotowy"},
    {127, "LABLE.FIND_FRIEND_ERR", "Введите минимум 3 символа для поиска друга", "Type at least 3 symbols for searching a friend", "Wpisz co najmniej 3 symbole szukają przyjaciela"},
    {129, "UPGRADE_NAME_eTOWER", "Башня", "Tower", "UPGRADE_NAME_eTOWER"},
    {130, "UPGRADE_NAME_eCANNON", "Орудие", "Cannon", "UPGRADE_NAME_eCANNON"},
    {131, "UPGRADE_NAME_eARMOR", "Броня", "Armor", "UPGRADE_NAME_eARMOR"},
    {132, "UPGRADE_NAME_eTRACK", "Гусеницы", "Track", "UPGRADE_NAME_eTRACK"},
    {133, "UPGRADE_NAME_eENGINE", "Двигатель", "Engine", "UPGRADE_NAME_eENGINE"},
    {134, "UPGRADE_INFO_eTOWER", " ", " ", " "},
    {135, "UPGRADE_INFO_eCANNON", " ", " ", " "},
    {136, "UPGRADE_INFO_eARMOR", " ", " ", " "},
    {137, "UPGRADE_INFO_eTRACK", " ", " ", " "},
    {138, "UPGRADE_INFO_eENGINE", " ", " ", " "},
};
// clang-format on

TEST(TextTable, RowsGivenInFullMatchByteForByte) {
  // Looks each row up by id, so kFullRows may list any subset of the table. Rows left out of it
  // are still covered by the general rules in the tests below.
  for (const FullRow& e : kFullRows) {
    SCOPED_TRACE(e.id);
    const auto& row = *Db().text->at(e.id);
    EXPECT_EQ(Str(row.key), e.key);
    // The comparison is on bytes, so a lost trailing blank or a letter encoded in another way
    // counts as a difference. The blank at the end of "Lub " is part of the expected value.
    EXPECT_EQ(Str(row.ru), e.ru);
    EXPECT_EQ(Str(row.en), e.en);
    EXPECT_EQ(Str(row.pl), e.pl);
  }
}

// True for "Lub " and for " " alone, false for an empty text, for "Lub" and for a text that ends
// in two blanks.
bool EndsWithOneBlank(const std::string& text) {
  // The size test must come first, because back() on an empty string is undefined. The second size
  // test does the same for the character before the last, which a text of one blank does not have.
  return text.size() >= 1 && text.back() == ' ' &&
         (text.size() == 1 || text[text.size() - 2] != ' ');
}

// Pins where a blank ends a text, since such blanks are easily lost when rows are edited. In
// Polish the blank is the normal case and the bare ending the exception; in Russian and English it
// is the other way round.
TEST(TextTable, TrailingBlanksFollowTheRulesOfEachLanguage) {
  int polishWithBlank = 0;
  for (const auto& [id, row] : *Db().text) {
    SCOPED_TRACE(id);
    const std::string &ru = Str(row->ru), &en = Str(row->en), &pl = Str(row->pl);
    const bool single = id >= 134;  // a single blank in every language
    // The Polish rows without a blank at the end: id 64 and the sixteen ids 118 to 133, seventeen
    // in total.
    const bool polishBare = id == 64 || (id >= 118 && id <= 133);
    EXPECT_EQ(EndsWithOneBlank(pl), !polishBare);
    if (EndsWithOneBlank(pl)) ++polishWithBlank;
    // Tests for a final blank of any length, so outside the single-blank rows a Russian text may
    // not end in a blank at all.
    EXPECT_EQ(!ru.empty() && ru.back() == ' ', single);
    EXPECT_EQ(!en.empty() && en.back() == ' ', single || id == 75);
    // The check above would also accept several blanks for row 75, so this one narrows it to
    // exactly one.
    if (id == 75) {
      EXPECT_TRUE(EndsWithOneBlank(en));
    }
    // EndsWithOneBlank also accepts words followed by a blank. These rows must hold the blank and
    // nothing else.
    if (single) {
      EXPECT_EQ(ru, " ");
      EXPECT_EQ(en, " ");
      EXPECT_EQ(pl, " ");
    }
    // In these five rows the Polish cell repeats the row's key, for example UPGRADE_NAME_eTOWER,
    // instead of a translated word.
    if (id >= 129 && id <= 133) {
      EXPECT_EQ(pl, Str(row->key));
    }
  }
  // 137 rows less the 17 bare ones. The five rows of a single blank are included in the 120.
  EXPECT_EQ(polishWithBlank, 120);
}

// True when the text holds a code point of the Cyrillic block (U+0400 to U+04FF).
bool HasCyrillic(const std::string& text) {
  // The block U+0400 to U+04FF is encoded in two bytes whose first is 0xD0 to 0xD3; И, for
  // example, is D0 98. Those values never occur as continuation bytes, so in valid UTF-8 a match
  // is a real Cyrillic letter. Polish letters such as ó (C3 B3) and ą (C4 85) start with other
  // bytes. Writing the bound as i + 1 avoids the wrap-around that size() - 1 would give for an
  // empty text.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xD0 || c == 0xD1 || c == 0xD2 || c == 0xD3) return true;
  }
  return false;
}

// True when every byte sequence is a lead byte followed by its continuation bytes.
bool IsUtf8(const std::string& text) {
  // The index moves from one lead byte to the next. An empty text never enters the loop and counts
  // as valid, which is why the caller tests for emptiness separately.
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    // The lead byte tells how many bytes follow it. Values 0x80 to 0xC1 are refused because they
    // are continuation bytes or could only start an overlong form, and values from 0xF5 on because
    // they would lie beyond U+10FFFF.
    if (c < 0x80)
      extra = 0;
    else if (c >= 0xC2 && c < 0xE0)
      extra = 1;
    else if (c >= 0xE0 && c < 0xF0)
      extra = 2;
    else if (c >= 0xF0 && c < 0xF5)
      extra = 3;
    else
      return false;
    // Refuses a sequence cut off by the end of the text before the loop below reads it. With 3
    // bytes and a three-byte lead at index 1, the last byte would be at index 3, and 1 + 2 >= 3
    // catches that.
    if (i + extra >= text.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// Rules that hold for the whole table, so they also cover the rows that kFullRows does not list.
TEST(TextTable, TextsArePlainAndInTheirLanguage) {
  std::set<std::string> keys;
  for (const auto& [id, row] : *Db().text) {
    SCOPED_TRACE(id);
    const std::string& key = Str(row->key);
    // insert() reports false in second when the key is already in the set, so two rows sharing a
    // key fail at the later one.
    EXPECT_TRUE(keys.insert(key).second) << key;
    // The list holds addresses, which works because Str returns a reference to a string that
    // outlives the loop rather than a temporary.
    for (const std::string* text : {&key, &Str(row->ru), &Str(row->en), &Str(row->pl)}) {
      EXPECT_FALSE(text->empty());
      EXPECT_TRUE(IsUtf8(*text)) << *text;
      // No markup, placeholders or line breaks.
      EXPECT_EQ(text->find_first_of("<>{}\n\r\t"), std::string::npos) << *text;
    }
    // Row 64 reads USA in each language and the rows from 134 on hold a blank, so their Russian
    // cells have no Cyrillic letter.
    const bool exempt = id == 64 || id >= 134;
    EXPECT_EQ(HasCyrillic(Str(row->ru)), !exempt);
    EXPECT_FALSE(HasCyrillic(Str(row->en)));
    EXPECT_FALSE(HasCyrillic(Str(row->pl)));
    // Keys are upper-case words joined by '.' and '_', but for the ten upgrade keys that end in
    // the mixed-case name of an upgrade type.
    std::string_view word = key;
    if (id >= 129) {
      // rfind with position 0 can match only at the start, so this is a prefix test. As an ASSERT
      // it ends the whole test on failure, before the cut below is applied to a key of another
      // shape.
      ASSERT_TRUE(key.rfind("UPGRADE_NAME_e", 0) == 0 || key.rfind("UPGRADE_INFO_e", 0) == 0);
      // The 13 characters are those of UPGRADE_NAME_ or UPGRADE_INFO_. The cut leaves out the
      // mixed-case rest, such as eTOWER, which the letter check would refuse.
      word = std::string_view(key).substr(0, 13);
    }
    // Digits are allowed because of keys such as TUTORIAL.SLIDE01_01 and SALEROOM.1000FREE.
    for (char c : word)
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_') << key;
  }
}

// Guards against Polish texts that have lost their accents, as would happen if they were reduced
// to ASCII on the way into the table.
TEST(TextTable, PolishTextsUseTheirOwnLetters) {
  // The supplied Polish texts are written with Polish letters where the words need them; count
  // the rows that hold at least one of ą ć ę ł ń ó ś ź ż (either case).
  const char* letters[] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż",
                           "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};
  int rows = 0;
  for (const auto& [id, row] : *Db().text) {
    const std::string& pl = Str(row->pl);
    // Each letter is a string of two bytes, so it is searched for as a substring. UTF-8 sequences
    // cannot match from the middle of another character, so a hit is always the letter itself.
    for (const char* letter : letters)
      if (pl.find(letter) != std::string::npos) {
        ++rows;
        // Leaves the letter loop at the first hit, so that a text with several such letters counts
        // as one row.
        break;
      }
  }
  // A lower bound rather than an exact count, so single texts can be reworded without touching
  // this test.
  EXPECT_GT(rows, 40);
}

}  // namespace
