/*
 * Makes and checks project identifiers. NewProjectId draws 16 bytes from std::random_device, sets
 * the version and variant bits, and prints the bytes as upper-case hex in braces.
 * IsWellFormedProjectId checks the shape only.
 */
#include "tools/flarebox/project_id.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>

namespace flarebox {

std::string NewProjectId() {
  std::random_device device;
  std::array<uint8_t, 16> bytes;
  // Only the low 8 bits of each draw are kept.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(device());
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the usual variant
  std::string id = "{";
  char hex[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 4, 2, 2, 2 and 6 bytes: 8-4-4-4-12 hex
    // digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    id += hex;
  }
  return id + "}";
}

bool IsWellFormedProjectId(std::string_view text) {
  constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Either case of hex digit is accepted, although NewProjectId writes only upper case.
    const bool ok = kShape[i] == 'x' ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0
                                     : text[i] == kShape[i];
    if (!ok) return false;
  }
  return true;
}

}  // namespace flarebox
