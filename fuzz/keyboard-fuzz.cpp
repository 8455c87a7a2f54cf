// The keyboard decoder on any bytes: the keys are the same whether the
// terminal's bytes come in one read or split at any two places.
#include <string>
#include <string_view>
#include <vector>

#include <vantor/platform.h>

#include "fuzz/fuzz-support.h"

using namespace vantor;

namespace {

// Decodes the pieces one after the other, then ends the input.
std::vector<DecodedKey> Decode(const std::vector<std::string_view>& pieces) {
  std::string pending;
  std::vector<DecodedKey> keys;
  for (std::string_view piece : pieces) {
    std::vector<DecodedKey> got = DecodeKeys(pending, piece, false);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  std::vector<DecodedKey> rest = DecodeKeys(pending, {}, true);
  keys.insert(keys.end(), rest.begin(), rest.end());
  FuzzCheck(pending.empty(), "nothing waits after the end");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto [bytes, pieces] = SplitInThree(data, size);
  std::vector<DecodedKey> whole = Decode({bytes});
  std::vector<DecodedKey> split = Decode(pieces);
  FuzzCheck(whole == split, "whole and split input give the same keys");
  return 0;
}
