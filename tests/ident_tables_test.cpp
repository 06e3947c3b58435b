/*
 * Checks the data behind the command buttons: the icon table, the page table and the lookups that
 * turn an id or a name into a row. Two tests render whole tables as text and compare them with
 * data files; the others state sampled rows, ranges and relations in the code itself. Rows count
 * from 0 while the id lookups answer row + 1, or 0 for none, so several expectations carry a + 1
 * or - 1. The tables are globals: one test changes a name and puts it back, and tests that run
 * after it rely on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CommPanelButtons.h"
#include "Ident.h"

namespace {

// Probes ids 0 to 239, one more than the highest icon id, 238, so that a stray member 239 shows
// up. The ids come out in ascending order, which the comparisons with literal lists need.
std::vector<int> Members(const TIconSet& set) {
  std::vector<int> ids;
  for (int id = 0; id < 240; ++id)
    if (set.Contains(id)) ids.push_back(id);
  return ids;
}

// The id must belong to the table: PageIndexById answers 0 for an unknown one, and 0 - 1 cast to
// std::size_t would index far past the end. For id 2 it answers 4, so the page is row 3.
const TPageEntry& PageWithId(std::uint8_t id) { return PageTable[static_cast<std::size_t>(PageIndexById(id) - 1)]; }

// The lines of a file of table rows written down apart from the code.
std::vector<std::string> RowLines(const std::string& name) {
  // A file that cannot be opened yields no lines, so ExpectRows then fails on the row count and
  // names the file.
  std::ifstream in(std::string(TAVRIN_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each id brings its own leading space, so an empty set adds nothing to the rendered row.
std::string IdList(const TIconSet& set) {
  std::string text;
  for (int id : Members(set)) text += " " + std::to_string(id);
  return text;
}

// Every row of a table rendered in the form of its data file (the row's
// number, then its fields), compared line by line, so that a wrong name or
// number names its row.
template <class Table, class Render>
void ExpectRows(const Table& table, Render render, const std::string& file) {
  const std::vector<std::string> expected = RowLines(file);
  // Must stop here when the counts differ, because the loop uses one row number for both and would
  // run past the shorter one.
  ASSERT_EQ(table.size(), expected.size()) << file;
  for (std::size_t row = 0; row < table.size(); ++row)
    EXPECT_EQ(std::to_string(row) + " " + render(table[row]), expected[row]) << file;
}

}  // namespace

// Row 0 renders as: 0 2 "Move" tech 0 param1 1 param2 0 next 0. The first number is the row, the
// second the icon's id.
TEST(IconTable, EveryRowAsWrittenDown) {
  ExpectRows(
      IconTable,
      [](const TIconEntry& icon) {
        return std::to_string(icon.Id) + " \"" + std::string(icon.Name) + "\" tech " + std::to_string(icon.Tech) +
               " param1 " + std::to_string(icon.Param1) + " param2 " + std::to_string(icon.Param2) + " next " +
               std::to_string(icon.NextPageId);
      },
      "icon_rows.txt");
}

// Row 3 starts with: 3 2 "Soldier" parent 1 tags 1 0 icons, followed by the ids of both sets in
// ascending order.
TEST(PageTable, EveryRowAsWrittenDown) {
  ExpectRows(
      PageTable,
      [](const TPageEntry& page) {
        return std::to_string(page.Id) + " \"" + std::string(page.Name) + "\" parent " + std::to_string(page.ParentId) +
               " tags " + std::to_string(page.Tag1) + " " + std::to_string(page.Tag2) + " icons" + IdList(page.Icons) +
               " extra" + IdList(page.ExtraIcons);
      },
      "page_rows.txt");
}

TEST(IconTable, IdsAreAPermutationOfZeroTo238) {
  std::set<int> ids;
  for (const TIconEntry& icon : IconTable) ids.insert(icon.Id);
  // 239 distinct values between 0 and 238 leave no gap. The set would swallow a repeated id; the
  // loop at the end of IdLookupsAnswerOneBasedOrZero catches that, since two rows with one id
  // cannot both be found at their own place.
  EXPECT_EQ(ids.size(), 239u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 238);
}

TEST(IconTable, SampledRowsHoldTheirValues) {
  struct Row {
    std::size_t row;
    int id;
    const char* name;
    // The numbers in the rows below follow this order, with tech last: row 74 has param1 105,
    // param2 106 and tech 35.
    int param1, param2, tech;
  } rows[] = {
      {0, 2, "Move", 1, 0, 0},
      {9, 12, "StandGround", 5, 0, 0},
      {31, 34, "Infect", 63, 0, 0},
      {39, 9, "ExitVehicle", 65, 0, 0},
      {46, 0, "IconGroupCancel", 303, 0, 0},
      {54, 54, "Speed", 756, 0, 0},
      {74, 75, "LR_SolPow", 105, 106, 35},
      {103, 104, "LR_SibImpl", 195, 196, 72},
      {145, 146, "LR_Bio3", 133, 134, 68},
      {146, 148, "CP_Soldier", 261, 0, 0},
      {177, 199, "Infect", 63, 0, 0},
      {184, 207, "ReplaceWeapon", 268, 0, 0},
      {231, 215, "MakeInvisible", 7, 0, 0},
      {236, 238, "Maintenance", 68, 0, 0},
      {237, 74, "", 0, 0, 0},
      {238, 147, "", 0, 0, 0},
  };
  for (const Row& r : rows) {
    const TIconEntry& icon = IconTable[r.row];
    SCOPED_TRACE(r.row);
    EXPECT_EQ(icon.Id, r.id);
    EXPECT_EQ(icon.Name, r.name);
    EXPECT_EQ(icon.Param1, r.param1);
    EXPECT_EQ(icon.Param2, r.param2);
    EXPECT_EQ(icon.Tech, r.tech);
  }
}

// Rows 74 to 145 are 72 rows, and their techs lie between 1 and 72. With 72 distinct values in the
// set, each tech belongs to exactly one research icon.
TEST(IconTable, ResearchIconsAreRows74To145) {
  std::set<int> techs;
  for (std::size_t row = 0; row < IconTable.size(); ++row) {
    const TIconEntry& icon = IconTable[row];
    const bool research = row >= 74 && row <= 145;
    SCOPED_TRACE(row);
    // Works in both directions: a research row without the prefix fails, and so does the prefix on
    // a row outside the block. The nameless rows give an empty substr, which counts as no prefix.
    EXPECT_EQ(icon.Name.substr(0, 3) == "LR_", research);
    if (research) {
      EXPECT_GE(icon.Tech, 1);
      EXPECT_LE(icon.Tech, 72);
      EXPECT_EQ(icon.Param2, icon.Param1 + 1);
      techs.insert(icon.Tech);
    } else {
      EXPECT_EQ(icon.Tech, 0);
      EXPECT_EQ(icon.Param2, 0);
    }
  }
  EXPECT_EQ(techs.size(), 72u);
}

TEST(IconTable, ValuesKeepToTheirRanges) {
  int zeroParams = 0;
  for (const TIconEntry& icon : IconTable) {
    EXPECT_LE(icon.Name.size(), 20u) << icon.Name;
    EXPECT_GE(icon.Param1, 0);
    EXPECT_LE(icon.Param1, 756);
    // The comparison adds 1 for a row whose Param1 is 0. Rows 237 and 238, which have no name, are
    // among the ten.
    zeroParams += icon.Param1 == 0;
    // Placement starts empty until the layout list is read.
    EXPECT_EQ(icon.Col | icon.Row | icon.Width | icon.Height | icon.ImageIndex, 0);
    EXPECT_FALSE(icon.State.Defined);
  }
  EXPECT_EQ(zeroParams, 10);
}

// Ties an icon to its page through the id, not the row: row 174 holds page id 52, which is page
// row 53, so PageIndexById answers 54.
TEST(IconTable, IconsThatOpenAPage) {
  struct Opener {
    std::size_t row;
    int id;
    const char* name;
    int nextPageId;
    int pageRow;
    const char* pageName;
  } openers[] = {
      {174, 196, "Transport", 52, 53, "IG_Transport"},
      {175, 197, "VehTransport", 53, 54, "IG_VehTransport"},
      {176, 198, "DepotTransport", 54, 55, "IG_DepotTransport"},
      {178, 200, "Build", 51, 52, "IG_Build"},
      {179, 201, "VehBuild", 51, 52, "IG_Build"},
      {180, 202, "BuildResources", 63, 65, "IG_BuildPowerPlant"},
      {182, 204, "BuildFortification", 64, 64, "IG_BuildFort"},
      {183, 205, "FactoryAddExtension", 65, 67, "IG_FactoryAddExt"},
      {184, 207, "ReplaceWeapon", 66, 56, "IG_ReplaceWeapon"},
      {185, 206, "LabBasicResearch", 56, 57, "IG_BasicResearch"},
      {186, 184, "OptoResearch1", 57, 58, "IG_OptoResearch"},
      {187, 185, "OptoResearch2", 57, 58, "IG_OptoResearch"},
      {188, 186, "BioResearch1", 58, 59, "IG_BioResearch"},
      {189, 187, "BioResearch2", 58, 59, "IG_BioResearch"},
      {190, 188, "WeaponResearch1", 59, 60, "IG_WeaponResearch"},
      {191, 189, "WeaponResearch2", 59, 60, "IG_WeaponResearch"},
      {192, 190, "TimeResearch1", 60, 61, "IG_TimeResearch"},
      {193, 191, "TimeResearch2", 60, 61, "IG_TimeResearch"},
      {194, 192, "CompResearch1", 61, 62, "IG_CompResearch"},
      {195, 193, "CompResearch2", 61, 62, "IG_CompResearch"},
      {196, 194, "SibResearch1", 62, 63, "IG_SibResearch"},
      {197, 195, "SibResearch2", 62, 63, "IG_SibResearch"},
      {198, 182, "UpgradeLab1", 55, 66, "IG_UpgradeLab"},
      {199, 183, "UpgradeLab2", 55, 66, "IG_UpgradeLab"},
  };
  std::map<std::size_t, int> expected;
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.name);
    const TIconEntry& icon = IconTable[o.row];
    EXPECT_EQ(icon.Id, o.id);
    EXPECT_EQ(icon.Name, o.name);
    EXPECT_EQ(PageIndexById(icon.NextPageId), o.pageRow + 1);
    EXPECT_EQ(PageTable[static_cast<std::size_t>(o.pageRow)].Name, o.pageName);
    expected[o.row] = o.nextPageId;
  }
  // Covers the rows that are not listed above as well: they must hold 0, so an icon that starts to
  // open a page has to be added to the list.
  for (std::size_t row = 0; row < IconTable.size(); ++row) {
    const auto it = expected.find(row);
    EXPECT_EQ(IconTable[row].NextPageId, it == expected.end() ? 0 : it->second) << row;
  }
}

TEST(PageTable, IdsNamesAndParents) {
  std::set<int> ids;
  for (const TPageEntry& page : PageTable) {
    ids.insert(page.Id);
    EXPECT_LE(page.Name.size(), 18u) << page.Name;
    // Every parent other than "none" names a page of the table.
    if (page.ParentId != 0 && page.ParentId != RootPageId) {
      EXPECT_NE(PageIndexById(page.ParentId), 0);
    }
  }
  // Page ids run from 0 to 66 and then jump to 69; 67 and 68 belong to no page.
  std::set<int> expected;
  for (int id = 0; id <= 66; ++id) expected.insert(id);
  expected.insert(69);
  EXPECT_EQ(ids, expected);

  EXPECT_EQ(PageTable[0].Name, "Root");
  // Root is row 0 with id 69, so it is its own parent. A walk up the parents has to stop there, or
  // it would not end.
  EXPECT_EQ(PageTable[0].ParentId, 69);
  EXPECT_TRUE(Members(PageTable[0].Icons).empty());
  // Page names repeat, "None" for ids 0 and 37 and "BasicLab" for 18 to 20, so a name does not
  // identify a page; the id does.
  EXPECT_EQ(PageWithId(0).Name, "None");
  EXPECT_EQ(PageWithId(37).Name, "None");
  for (std::uint8_t id : {18, 19, 20}) EXPECT_EQ(PageWithId(id).Name, "BasicLab");
  EXPECT_EQ(PageWithId(4).Name, "zzz");
  for (std::uint8_t id = 41; id <= 50; ++id) EXPECT_EQ(PageWithId(id).ParentId, 37);
  EXPECT_EQ(PageTable[3].Name, "Soldier");
  EXPECT_EQ(PageTable[3].ParentId, 1);
}

TEST(PageTable, Tags) {
  const std::map<std::size_t, std::pair<int, int>> tagged = {
      {3, {1, 0}}, {4, {1, 0}}, {6, {8, 1}}, {7, {2, 4}}, {8, {4, 2}}, {9, {4, 2}}, {10, {2, 0}}, {11, {16, 8}},
  };
  for (std::size_t row = 0; row < PageTable.size(); ++row) {
    const auto it = tagged.find(row);
    // A row that is missing from the map must have both tags 0.
    const std::pair<int, int> tags = it == tagged.end() ? std::pair{0, 0} : it->second;
    EXPECT_EQ(PageTable[row].Tag1, tags.first) << row;
    EXPECT_EQ(PageTable[row].Tag2, tags.second) << row;
  }
}

TEST(PageTable, IconSets) {
  EXPECT_EQ(Members(PageWithId(1).Icons), (std::vector<int>{2, 3, 5, 6, 7, 8, 10, 11, 12, 46, 215, 234}));
  EXPECT_EQ(Members(PageWithId(12).Icons), (std::vector<int>{3, 181, 198, 236}));
  EXPECT_EQ(Members(PageWithId(12).ExtraIcons), (std::vector<int>{43}));
  // The Scientist's "Infect" is the first of the two, id 34.
  EXPECT_EQ(Members(PageWithId(6).Icons), (std::vector<int>{26, 27, 34, 35, 36}));

  // Counts memberships, so an icon on several pages counts once for each, while covered holds it
  // once. That is why 292 memberships make only 225 different icons.
  std::size_t members = 0;
  int withExtras = 0;
  std::set<int> covered;
  for (const TPageEntry& page : PageTable) {
    const std::vector<int> icons = Members(page.Icons);
    const std::vector<int> extras = Members(page.ExtraIcons);
    members += icons.size() + extras.size();
    covered.insert(icons.begin(), icons.end());
    covered.insert(extras.begin(), extras.end());
    if (!extras.empty()) {
      ++withExtras;
      EXPECT_EQ(extras.size(), 1u) << page.Name;
    }
    // Members are icon ids that exist.
    for (int id : Members(page.Icons | page.ExtraIcons)) EXPECT_NE(IconIndexById(static_cast<std::uint8_t>(id)), 0);
  }
  EXPECT_EQ(members, 292u);
  EXPECT_EQ(covered.size(), 225u);
  EXPECT_EQ(withExtras, 3);
  // The 14 icons that no page shows: 239 - 225. Among them are the nameless 74 and 147, and 199,
  // the second "Infect".
  std::vector<int> absent;
  for (int id = 0; id < 239; ++id)
    if (!covered.count(id)) absent.push_back(id);
  EXPECT_EQ(absent, (std::vector<int>{15, 29, 30, 31, 32, 33, 40, 54, 55, 56, 74, 147, 199, 203}));
}

// Answers a row from 0, or -1 for none, unlike the id lookups. The first match wins: "Infect"
// gives 31, not 177, and the empty name gives 237, not 238. Blanks count, and so does a NUL at the
// end, which is why the case holds a std::string with an explicit length.
TEST(Lookups, FindIconByName) {
  // clang-format off
  struct Case {
    std::string name;
    int row;
  } cases[] = {
      {"Move", 0},
      {"move", 0},
      {"MOVE", 0},
      {"Move ", -1},
      {" Move", -1},
      {"", 237},
      {"infect", 31},
      {"Infect", 31},
      {"ig_nothing", -1},
      {"lr_bio3", 145},
      {"Maintenance", 236},
      {"Mov", -1},
      {"MoveX", -1},
      {std::string("Move\0", 5), -1},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(FindIconByName(c.name), c.row) << '"' << c.name << '"';
}

TEST(Lookups, BytesAbove127MatchOnlyThemselves) {
  // Only ASCII letters fold; 0xC9 and 0xE9 are not one letter in two cases,
  // and 0xE9 - 32 happens to be 0xC9.
  const std::string_view saved = IconTable[0].Name;
  IconTable[0].Name = "\xC9t\xE9";
  EXPECT_EQ(FindIconByName("\xC9T\xE9"), 0);
  EXPECT_EQ(FindIconByName("\xC9t\xC9"), -1);
  EXPECT_EQ(FindIconByName("\xE9t\xE9"), -1);
  // Puts the global table back. The checks above are EXPECTs, so a failed one still reaches this
  // line.
  IconTable[0].Name = saved;
}

TEST(Lookups, IdLookupsAnswerOneBasedOrZero) {
  // clang-format off
  struct Case {
    // Icon ids and page ids are separate number ranges: id 2 is icon row 0 and page row 3, hence
    // the answers 1 and 4, and id 67 is an icon but no page.
    int id;
    int icon, page;
  } cases[] = {
      {2, 1, 4}, {0, 47, 2}, {74, 238, 0}, {147, 239, 0}, {239, 0, 0}, {255, 0, 0},
      {69, 70, 1}, {37, 35, 42}, {66, 67, 57}, {67, 68, 0}, {68, 69, 0}, {70, 71, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(IconIndexById(static_cast<std::uint8_t>(c.id)), c.icon) << c.id;
    EXPECT_EQ(PageIndexById(static_cast<std::uint8_t>(c.id)), c.page) << c.id;
  }
  for (std::size_t row = 0; row < IconTable.size(); ++row)
    EXPECT_EQ(IconIndexById(IconTable[row].Id), static_cast<int>(row + 1));
  for (std::size_t row = 0; row < PageTable.size(); ++row)
    EXPECT_EQ(PageIndexById(PageTable[row].Id), static_cast<int>(row + 1));
}
