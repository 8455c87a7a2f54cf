// The game's fixed tables and the draws made from them: the eighteen holds
// with the challenger's and the wrestler's value rules, the roster of eleven
// computer wrestlers, and the one random generator every draw uses.
//
// Turning values into points is the match engine's (match.cpp); showing the
// profiles and the hold menu is the match screen's (match-screen.cpp).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <unistd.h>

#include <vantor/platform.h>

#include "game/game.h"

using namespace vantor;

namespace {

constexpr HoldValue Fixed(int value) {
  HoldValue rule;
  rule.rule = ValueRule::Fixed;
  rule.value = value;
  return rule;
}

constexpr HoldValue Random(int k, int c) {
  HoldValue rule;
  rule.rule = ValueRule::Random;
  rule.k = k;
  rule.c = c;
  return rule;
}

// Values for n = 1 or 2, n = 3, n = 4 or 5, and n >= 6.
constexpr HoldValue Counted(int first, int third, int fourth, int later) {
  HoldValue rule;
  rule.rule = ValueRule::Counted;
  rule.byUse[0] = first;
  rule.byUse[1] = third;
  rule.byUse[2] = fourth;
  rule.byUse[3] = later;
  return rule;
}

// The one generator of the run; seeded once by SeedRandom (or a test).
std::mt19937_64 generator;
bool seeded = false;

}  // namespace

// The holds in key order. "Airplane Spin" (G) draws as 15 and
// "Tomahawk Chop" (F) as 16; every other draw number follows the key order.
const Hold kHoldTable[18] = {
    {'1', "The Claw", 1, Fixed(6), Fixed(8)},
    {'2', "Fig 4 LegLock", 2, Random(7, 4), Fixed(10)},
    {'3', "The Sleeper", 3, Fixed(7), Fixed(7)},
    {'4', "Body Slam", 4, Counted(17, 8, 5, 8), Random(6, 1)},
    {'5', "Full Nelson", 5, Random(4, 5), Random(8, 5)},
    {'6', "Half Nelson", 6, Counted(1, 4, 4, 7), Random(5, 5)},
    {'7', "Jump off Top Rope", 7, Fixed(12), Fixed(12)},
    {'8', "Slam Head on Post", 8, Fixed(5), Random(6, 5)},
    {'9', "Pile Driver", 9, Random(7, 5), Fixed(11)},
    {'A', "Choke Hold", 10, Random(8, 7), Random(6, 9)},
    {'B', "Arm Lock", 11, Random(5, 3), Random(5, 7)},
    {'C', "Head Lock", 12, Fixed(4), Random(4, 6)},
    {'D', "Kick in Groin", 13, Counted(18, 1, 5, 9), Random(9, 10)},
    {'E', "Jab Eyes", 14, Fixed(8), Fixed(8)},
    {'F', "Tomahawk Chop", 16, Random(10, 3), Random(7, 1)},
    {'G', "Airplane Spin", 15, Counted(16, 8, 5, 9), Random(8, 8)},
    {'H', "Back Breaker", 17, Fixed(9), Fixed(9)},
    {'I', "Atomic Drop", 18, Random(5, 9), Fixed(13)},
};

// The computer wrestlers, picked by number 1-11; heights without the inch mark.
const RosterEntry kRoster[11] = {
    {"Mad Dog Jones", "25", "5'3"},    {"The Mauler", "41", "5'7"},
    {"Tiny Mountain", "33", "6'5"},    {"Bumbling Bee", "31", "5'9"},
    {"Red Strangler", "22", "6'1"},    {"Black Russian", "45", "6'4"},
    {"'Rock' Crusher", "29", "5'6"},   {"Sweet Lou", "18", "5'11"},
    {"Bad Breath McGoo", "20", "4'9"}, {"Mr Wonderful", "25", "7'3"},
    {"Maniac Mac", "36", "6'2"},
};

// Seeds the generator from the clock: the PC clock's reading and date, and
// under the real clock also the high-resolution time and the process, so
// that two nodes started in the same second draw differently. Under the test
// clock the seed follows the test clock alone, so a test run repeats.
void SeedRandom() {
  std::seed_seq::result_type parts[4] = {};
  double now = NowSeconds();
  std::string date = DateText();
  parts[0] = static_cast<std::seed_seq::result_type>(std::llround(now * 1000.0));
  parts[1] = static_cast<std::seed_seq::result_type>(std::hash<std::string>{}(date));
  if (!TestClockActive()) {
    auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    parts[2] = static_cast<std::seed_seq::result_type>(ticks);
    parts[3] = static_cast<std::seed_seq::result_type>(getpid());
  }
  std::seed_seq sequence(std::begin(parts), std::end(parts));
  generator.seed(sequence);
  seeded = true;
}

// Seeds the generator with a fixed seed (tests).
void SeedRandomWith(uint64_t seed) {
  generator.seed(seed);
  seeded = true;
}

// A uniform number in [0, 1) from the top 53 bits of one draw.
double RandomUnit() {
  if (!seeded) SeedRandom();
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

// floor(r x k + c); kept inside c .. c + k - 1 even where r x k + c rounds up.
int Rand(int k, int c) {
  double drawn = std::floor(RandomUnit() * k + c);
  return std::clamp(static_cast<int>(drawn), c, c + std::max(k, 1) - 1);
}

// The row whose key is `key`, upper-cased first.
const Hold* HoldByKey(char key) {
  char upper = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
  for (const Hold& hold : kHoldTable) {
    if (hold.key == upper) return &hold;
  }
  return nullptr;
}

// The row whose draw number is `drawNumber`.
const Hold* HoldByDrawNumber(int drawNumber) {
  for (const Hold& hold : kHoldTable) {
    if (hold.drawNumber == drawNumber) return &hold;
  }
  return nullptr;
}

// One evaluation of a value rule: a Random rule draws one number.
int16_t EvaluateHoldValue(const HoldValue& value, int n) {
  switch (value.rule) {
    case ValueRule::Fixed:
      return static_cast<int16_t>(value.value);
    case ValueRule::Random:
      return static_cast<int16_t>(Rand(value.k, value.c));
    case ValueRule::Counted:
      if (n <= 2) return static_cast<int16_t>(value.byUse[0]);
      if (n == 3) return static_cast<int16_t>(value.byUse[1]);
      if (n <= 5) return static_cast<int16_t>(value.byUse[2]);
      return static_cast<int16_t>(value.byUse[3]);
  }
  return 0;
}

// The challenger's value of the hold with this key (0 for no such key).
int16_t ChallengerHoldValue(char key, int n) {
  const Hold* hold = HoldByKey(key);
  if (hold == nullptr) return 0;
  return EvaluateHoldValue(hold->challengerValue, n);
}

// The wrestler's hold: draw number Rand(18, 1), then its value rule.
WrestlerHold PickWrestlerHold() {
  const Hold* hold = HoldByDrawNumber(Rand(18, 1));
  WrestlerHold picked;
  picked.name = hold->name;
  picked.value = EvaluateHoldValue(hold->wrestlerValue, 0);
  return picked;
}

// The name of the hold with draw number Rand(18, 1) (strengths, weaknesses).
std::string DrawHoldName() {
  return HoldByDrawNumber(Rand(18, 1))->name;
}

// The opponent: weight first (185-350), then a roster row; the height gets
// its inch mark.
void PickOpponent(WrestlerProfile& opponent) {
  int weight = Rand(166, 185);
  const RosterEntry& entry = kRoster[Rand(11, 1) - 1];
  opponent.name = entry.name;
  opponent.age = entry.age;
  opponent.weight = std::to_string(weight);
  opponent.height = std::string(entry.height) + '"';
}
