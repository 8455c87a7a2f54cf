// The hold table, the roster and the draws: counted holds by use, every
// random rule within its range, draw numbers, the opponent.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>

#include "game/game.h"
#include "support/test-support.h"

namespace {

class HoldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    SeedRandomWith(1991);
  }
};

constexpr int kDraws = 20000;

// The four counted holds through seven uses, and a new match at n = 1.
TEST_F(HoldsTest, CountedHoldsFollowTheirUseCount) {
  struct Row {
    int line;
    char key;
    int byUse[7];  // n = 1 .. 7
  } rows[] = {
      {__LINE__, '4', {17, 17, 8, 5, 5, 8, 8}},   // Body Slam falls, then 8
      {__LINE__, '6', {1, 1, 4, 4, 4, 7, 7}},     // Half Nelson rises
      {__LINE__, 'D', {18, 18, 1, 5, 5, 9, 9}},   // Kick in Groin drops to 1
      {__LINE__, 'G', {16, 16, 8, 5, 5, 9, 9}},   // Airplane Spin
      {__LINE__, 'g', {16, 16, 8, 5, 5, 9, 9}},   // keys upper-cased
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(ChallengerHoldValue(row.key, n), row.byUse[n - 1]) << n;
    EXPECT_EQ(ChallengerHoldValue(row.key, 1000), row.byUse[6]);
  }
}

// Fixed values do not depend on n; the wrestler's fixed values likewise.
TEST_F(HoldsTest, FixedValues) {
  struct Row {
    int line;
    char key;
    int challenger;  // -1: not fixed
    int wrestler;    // -1: not fixed
  } rows[] = {
      {__LINE__, '1', 6, 8},   {__LINE__, '2', -1, 10}, {__LINE__, '3', 7, 7},
      {__LINE__, '7', 12, 12}, {__LINE__, '8', 5, -1},  {__LINE__, '9', -1, 11},
      {__LINE__, 'C', 4, -1},  {__LINE__, 'E', 8, 8},   {__LINE__, 'H', 9, 9},
      {__LINE__, 'I', -1, 13},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const Hold* hold = HoldByKey(row.key);
    ASSERT_NE(hold, nullptr);
    if (row.challenger >= 0) {
      for (int n = 1; n <= 7; ++n) EXPECT_EQ(ChallengerHoldValue(row.key, n), row.challenger);
    }
    if (row.wrestler >= 0) {
      EXPECT_EQ(hold->wrestlerValue.rule, ValueRule::Fixed);
      EXPECT_EQ(EvaluateHoldValue(hold->wrestlerValue, 0), row.wrestler);
    }
  }
}

// Every Rand rule stays in its range and reaches both ends (and every
// value between) over many draws.
TEST_F(HoldsTest, RandomRulesCoverExactlyTheirRanges) {
  struct Row {
    int line;
    char key;
    bool challenger;
    int low, high;
  } rows[] = {
      {__LINE__, '2', true, 4, 10},   {__LINE__, '5', true, 5, 8},
      {__LINE__, '9', true, 5, 11},   {__LINE__, 'A', true, 7, 14},
      {__LINE__, 'B', true, 3, 7},    {__LINE__, 'F', true, 3, 12},  // Tomahawk Chop
      {__LINE__, 'I', true, 9, 13},   {__LINE__, '4', false, 1, 6},
      {__LINE__, '5', false, 5, 12},  {__LINE__, '6', false, 5, 9},
      {__LINE__, '8', false, 5, 10},  {__LINE__, 'A', false, 9, 14},
      {__LINE__, 'B', false, 7, 11},  {__LINE__, 'C', false, 6, 9},
      {__LINE__, 'D', false, 10, 18},  // the wrestler's Kick in Groin
      {__LINE__, 'F', false, 1, 7},   {__LINE__, 'G', false, 8, 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const Hold* hold = HoldByKey(row.key);
    ASSERT_NE(hold, nullptr);
    const HoldValue& rule = row.challenger ? hold->challengerValue : hold->wrestlerValue;
    EXPECT_EQ(rule.rule, ValueRule::Random);
    std::set<int> seen;
    for (int i = 0; i < kDraws; ++i) {
      int value = row.challenger ? ChallengerHoldValue(row.key, 1) : EvaluateHoldValue(rule, 0);
      ASSERT_GE(value, row.low);
      ASSERT_LE(value, row.high);
      seen.insert(value);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), row.high - row.low + 1);
  }
}

// Draw numbers 1-18 once each, in key order but for G (15) and F (16).
TEST_F(HoldsTest, DrawNumbers) {
  std::set<int> numbers;
  for (const Hold& hold : kHoldTable) numbers.insert(hold.drawNumber);
  EXPECT_EQ(numbers.size(), 18u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 18);
  EXPECT_STREQ(HoldByDrawNumber(15)->name, "Airplane Spin");
  EXPECT_STREQ(HoldByDrawNumber(16)->name, "Tomahawk Chop");
  EXPECT_STREQ(HoldByDrawNumber(14)->name, "Jab Eyes");
  EXPECT_STREQ(HoldByDrawNumber(17)->name, "Back Breaker");
  EXPECT_EQ(HoldByDrawNumber(0), nullptr);
  EXPECT_EQ(HoldByDrawNumber(19), nullptr);
}

// Every row's key, name (shown in messages and compared as text) and draw
// number, in key order.
TEST_F(HoldsTest, KeysNamesAndDrawNumbers) {
  struct Row {
    int line;
    char key;
    std::string name;
    int drawNumber;
  } rows[] = {
      {__LINE__, '1', "The Claw", 1},           {__LINE__, '2', "Fig 4 LegLock", 2},
      {__LINE__, '3', "The Sleeper", 3},        {__LINE__, '4', "Body Slam", 4},
      {__LINE__, '5', "Full Nelson", 5},        {__LINE__, '6', "Half Nelson", 6},
      {__LINE__, '7', "Jump off Top Rope", 7},  {__LINE__, '8', "Slam Head on Post", 8},
      {__LINE__, '9', "Pile Driver", 9},        {__LINE__, 'A', "Choke Hold", 10},
      {__LINE__, 'B', "Arm Lock", 11},          {__LINE__, 'C', "Head Lock", 12},
      {__LINE__, 'D', "Kick in Groin", 13},     {__LINE__, 'E', "Jab Eyes", 14},
      {__LINE__, 'F', "Tomahawk Chop", 16},     {__LINE__, 'G', "Airplane Spin", 15},
      {__LINE__, 'H', "Back Breaker", 17},      {__LINE__, 'I', "Atomic Drop", 18},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].line);
    EXPECT_EQ(kHoldTable[i].key, rows[i].key);
    EXPECT_EQ(kHoldTable[i].name, rows[i].name);
    EXPECT_EQ(kHoldTable[i].drawNumber, rows[i].drawNumber);
    EXPECT_LE(rows[i].name.size(), 17u);
  }
}

// The roster by number: name, age and height (the inch mark added when drawn).
TEST_F(HoldsTest, Roster) {
  struct Row {
    int line;
    std::string name, age, height;
  } rows[] = {
      {__LINE__, "Mad Dog Jones", "25", "5'3"},   {__LINE__, "The Mauler", "41", "5'7"},
      {__LINE__, "Tiny Mountain", "33", "6'5"},   {__LINE__, "Bumbling Bee", "31", "5'9"},
      {__LINE__, "Red Strangler", "22", "6'1"},   {__LINE__, "Black Russian", "45", "6'4"},
      {__LINE__, "'Rock' Crusher", "29", "5'6"},  {__LINE__, "Sweet Lou", "18", "5'11"},
      {__LINE__, "Bad Breath McGoo", "20", "4'9"}, {__LINE__, "Mr Wonderful", "25", "7'3"},
      {__LINE__, "Maniac Mac", "36", "6'2"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].line);
    EXPECT_EQ(kRoster[i].name, rows[i].name);
    EXPECT_EQ(kRoster[i].age, rows[i].age);
    EXPECT_EQ(kRoster[i].height, rows[i].height);
  }
  std::map<std::string, std::string> drawnHeights;
  for (int i = 0; i < 2000; ++i) {
    WrestlerProfile opponent;
    PickOpponent(opponent);
    drawnHeights[opponent.name] = opponent.height;
  }
  EXPECT_EQ(drawnHeights["Sweet Lou"], "5'11\"");
  EXPECT_EQ(drawnHeights["Bad Breath McGoo"], "4'9\"");
}

TEST_F(HoldsTest, KeysAreUpperCasedAndOnlyHoldKeysMatch) {
  EXPECT_STREQ(HoldByKey('a')->name, "Choke Hold");
  EXPECT_STREQ(HoldByKey('7')->name, "Jump off Top Rope");
  for (char key : {'0', 'J', 'Q', 'R', 'X', ' '}) EXPECT_EQ(HoldByKey(key), nullptr) << key;
}

// The wrestler's draws reach all 18 holds, each value within its rule.
TEST_F(HoldsTest, WrestlerHoldsComeFromTheTable) {
  std::map<std::string, std::set<int>> seen;
  for (int i = 0; i < kDraws; ++i) {
    WrestlerHold hold = PickWrestlerHold();
    ASSERT_GE(hold.value, 1);
    ASSERT_LE(hold.value, 18);
    seen[hold.name].insert(hold.value);
  }
  EXPECT_EQ(seen.size(), 18u);
  EXPECT_EQ(seen["Jab Eyes"], std::set<int>{8});
  EXPECT_EQ(*seen["Kick in Groin"].begin(), 10);
  EXPECT_EQ(*seen["Kick in Groin"].rbegin(), 18);

  std::set<std::string> names;
  for (int i = 0; i < kDraws; ++i) names.insert(DrawHoldName());
  EXPECT_EQ(names.size(), 18u);
}

// The opponent: weight 185-350 (both ends reached), a roster row, the inch mark.
TEST_F(HoldsTest, OpponentDraws) {
  std::set<int> weights;
  std::set<std::string> names;
  for (int i = 0; i < kDraws; ++i) {
    WrestlerProfile opponent;
    PickOpponent(opponent);
    int weight = std::stoi(opponent.weight);
    ASSERT_GE(weight, 185);
    ASSERT_LE(weight, 350);
    EXPECT_EQ(opponent.weight, std::to_string(weight));  // no leading blank
    weights.insert(weight);
    names.insert(opponent.name);
    ASSERT_EQ(opponent.height.back(), '"');
  }
  EXPECT_EQ(weights.size(), 166u);
  EXPECT_EQ(names.size(), 11u);
  EXPECT_STREQ(kRoster[0].age, "25");  // Mad Dog Jones
  EXPECT_STREQ(kRoster[9].age, "25");  // Mr Wonderful
  EXPECT_STREQ(kRoster[7].height, "5'11");
}

TEST_F(HoldsTest, RandAndTheSeed) {
  for (int i = 0; i < kDraws; ++i) {
    int value = Rand(11, 1);
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 11);
    double r = RandomUnit();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  SeedRandomWith(7);
  int first[5];
  for (int& value : first) value = Rand(1000, 0);
  SeedRandomWith(7);
  for (int value : first) EXPECT_EQ(Rand(1000, 0), value);
}

}  // namespace
