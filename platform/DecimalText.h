// The decimal digits of an integer as UTF-16 text, as a dialog field or a label
// shows a number ("-12", "4096").
#pragma once
#include <concepts>
#include <string>

namespace platform {

template <std::integral Int>
std::u16string decimal(Int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace platform
