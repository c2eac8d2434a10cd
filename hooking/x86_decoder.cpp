/*
 * Finds the length of one 32-bit x86 instruction and, for relative branches, the size of the
 * displacement and where it lands. Prefixes are consumed first, then the opcode's layout comes
 * from a 256-entry table or from a fixed rule for the 0F 38 and 0F 3A maps. That layout tells how
 * many ModRM, SIB, displacement and immediate bytes follow. ByteCursor bounds every read by the
 * span and by the 15-byte limit, so truncated input returns false instead of overrunning.
 */
#include "hooking/x86_decoder.h"

#include <array>

namespace vx {
namespace {

// Operand layout of an opcode; one byte per opcode in the tables below.
enum : uint8_t {
  kNothing = 0,
  kModRM = 1 << 0,
  kImm8 = 1 << 1,
  kImm16 = 1 << 2,
  kImmZ = 1 << 3,  // 4 bytes, 2 with an operand-size prefix
  kRel8 = 1 << 4,
  kRelZ = 1 << 5,     // 4 bytes, 2 with an operand-size prefix
  kMoffs = 1 << 6,    // 4 bytes, 2 with an address-size prefix
  kInvalid = 1 << 7,  // also marks prefixes and escapes, handled before the table
};

// Short aliases keep each table row aligned under its column header.
constexpr uint8_t M = kModRM;
constexpr uint8_t MI8 = kModRM | kImm8;
constexpr uint8_t MIZ = kModRM | kImmZ;
constexpr uint8_t I8 = kImm8;
constexpr uint8_t IZ = kImmZ;
constexpr uint8_t R8 = kRel8;
constexpr uint8_t RZ = kRelZ;
constexpr uint8_t X = kInvalid;
constexpr uint8_t N = kNothing;
// kImmZ plus kImm16 gives a 6-byte far pointer, or 4 bytes with an operand-size prefix; ENTER
// takes a 2-byte size followed by a 1-byte level.
constexpr uint8_t FAR = kImmZ | kImm16;  // ptr16:16/32
constexpr uint8_t ENT = kImm16 | kImm8;  // ENTER

// clang-format off
constexpr std::array<uint8_t, 256> kOneByteMap = {
//  0    1    2    3    4    5    6    7    8    9    A    B    C    D    E    F
    M,   M,   M,   M,   I8,  IZ,  N,   N,   M,   M,   M,   M,   I8,  IZ,  N,   X,    // 0
    M,   M,   M,   M,   I8,  IZ,  N,   N,   M,   M,   M,   M,   I8,  IZ,  N,   N,    // 1
    M,   M,   M,   M,   I8,  IZ,  X,   N,   M,   M,   M,   M,   I8,  IZ,  X,   N,    // 2
    M,   M,   M,   M,   I8,  IZ,  X,   N,   M,   M,   M,   M,   I8,  IZ,  X,   N,    // 3
    N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,    // 4
    N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,    // 5
    N,   N,   M,   M,   X,   X,   X,   X,   IZ,  MIZ, I8,  MI8, N,   N,   N,   N,    // 6
    R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,  R8,   // 7
    MI8, MIZ, MI8, MI8, M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // 8
    N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   FAR, N,   N,   N,   N,   N,    // 9
    kMoffs, kMoffs, kMoffs, kMoffs, N, N, N, N, I8, IZ, N, N,  N,   N,   N,   N,    // A
    I8,  I8,  I8,  I8,  I8,  I8,  I8,  I8,  IZ,  IZ,  IZ,  IZ,  IZ,  IZ,  IZ,  IZ,   // B
    MI8, MI8, kImm16, N, M,  M,   MI8, MIZ, ENT, N,   kImm16, N, N,  I8,  N,   N,    // C
    M,   M,   M,   M,   I8,  I8,  N,   N,   M,   M,   M,   M,   M,   M,   M,   M,    // D
    R8,  R8,  R8,  R8,  I8,  I8,  I8,  I8,  RZ,  RZ,  FAR, R8,  N,   N,   N,   N,    // E
    X,   N,   X,   X,   N,   N,   M,   M,   N,   N,   N,   N,   N,   N,   M,   M,    // F
};

// Indexed by the byte after 0F; the 0F 38 and 0F 3A maps need no table because every opcode there
// takes ModRM, plus an imm8 in 0F 3A.
constexpr std::array<uint8_t, 256> kTwoByteMap = {
//  0    1    2    3    4    5    6    7    8    9    A    B    C    D    E    F
    M,   M,   M,   M,   X,   N,   N,   N,   N,   N,   X,   N,   X,   M,   N,   MI8,  // 0
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // 1
    M,   M,   M,   M,   X,   X,   X,   X,   M,   M,   M,   M,   M,   M,   M,   M,    // 2
    N,   N,   N,   N,   N,   N,   X,   N,   X,   X,   X,   X,   X,   X,   X,   X,    // 3
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // 4
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // 5
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // 6
    MI8, MI8, MI8, MI8, M,   M,   M,   N,   M,   M,   X,   X,   M,   M,   M,   M,    // 7
    RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,  RZ,   // 8
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // 9
    N,   N,   N,   M,   MI8, M,   X,   X,   N,   N,   N,   M,   MI8, M,   M,   M,    // A
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   MI8, M,   M,   M,   M,   M,    // B
    M,   M,   MI8, M,   MI8, MI8, MI8, M,   N,   N,   N,   N,   N,   N,   N,   N,    // C
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // D
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // E
    M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,   M,    // F
};
// clang-format on

bool IsLegacyPrefix(uint8_t byte) {
  // There is no REX in 32-bit code, so 40-4F are left to the table as one-byte opcodes.
  switch (byte) {
    case 0xF0:
    case 0xF2:
    case 0xF3:  // lock, repne, rep
    case 0x26:
    case 0x2E:
    case 0x36:
    case 0x3E:  // segments
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:  // operand and address size
      return true;
    default:
      return false;
  }
}

// Walks the bytes of one instruction, refusing to step past the end.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> code) : code_(code) {}

  bool Next(uint8_t& byte) {
    // The 15-byte cap means an endless run of prefixes fails instead of being read to the end of
    // the span.
    if (position_ >= code_.size() || position_ >= kMaxInstructionLength) return false;
    byte = code_[position_++];
    return true;
  }
  bool Skip(size_t count) {
    // Written as count > size - position so a huge count cannot overflow; position never exceeds
    // the size, so the subtraction cannot wrap.
    if (count > code_.size() - position_ || position_ + count > kMaxInstructionLength) return false;
    position_ += count;
    return true;
  }
  // The signed little-endian value of the `size` bytes just skipped.
  int32_t SignedBefore(size_t size) const {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t{code_[position_ - size + i]} << (8 * i);
    // Sizes 1 and 2 are sign-extended by flipping and subtracting the top bit: the byte FE gives
    // (0x7E - 0x80) = -2. Size 4 already fills the word.
    const uint32_t sign = 1u << (8 * size - 1);
    return size == 4 ? static_cast<int32_t>(value) : static_cast<int32_t>((value ^ sign) - sign);
  }
  size_t position() const { return position_; }

 private:
  static constexpr size_t kMaxInstructionLength = 15;
  std::span<const uint8_t> code_;
  size_t position_ = 0;
};

// ModRM, an optional SIB byte and the displacement they call for.
bool SkipModRM(ByteCursor& cursor, bool address16, uint8_t& reg) {
  uint8_t modrm;
  if (!cursor.Next(modrm)) return false;
  const uint8_t mod = modrm >> 6;
  const uint8_t rm = modrm & 7;
  reg = (modrm >> 3) & 7;
  // mod 3 names a register, so no memory operand bytes follow.
  if (mod == 3) return true;
  // 16-bit addressing has no SIB: mod 1 adds a disp8, mod 2 a disp16, and mod 0 with rm 6 is a
  // bare disp16.
  if (address16) {
    if (mod == 1) return cursor.Skip(1);
    return cursor.Skip(mod == 2 || rm == 6 ? 2 : 0);
  }
  size_t displacement = mod == 1 ? 1 : mod == 2 ? 4 : 0;
  // rm 4 brings a SIB byte, and with mod 0 a SIB base of 5 means a disp32. For example, ModRM 04
  // with SIB 25 adds six bytes in all.
  if (rm == 4) {
    uint8_t sib;
    if (!cursor.Next(sib)) return false;
    if (mod == 0 && (sib & 7) == 5) displacement = 4;
  } else if (mod == 0 && rm == 5) {
    displacement = 4;
  }
  return cursor.Skip(displacement);
}

// This is only reached for layouts with kRel8 or kRelZ, so any opcode not matched above is EB or
// E9.
BranchKind OneByteBranchKind(uint8_t opcode) {
  if (opcode >= 0x70 && opcode <= 0x7F) return BranchKind::kConditional;
  if (opcode >= 0xE0 && opcode <= 0xE3) return BranchKind::kLoop;
  if (opcode == 0xE8) return BranchKind::kCall;
  return BranchKind::kJump;  // EB, E9
}

}  // namespace

bool DecodeCpuInstruction(std::span<const uint8_t> code, CpuInstruction& out) {
  ByteCursor cursor(code);
  bool operand16 = false;
  bool address16 = false;
  uint8_t opcode;
  // Prefixes are taken in any order and number until the first non-prefix byte, which stays in
  // `opcode`; a repeated 66 or 67 only sets its flag again.
  do {
    if (!cursor.Next(opcode)) return false;
    operand16 |= opcode == 0x66;
    address16 |= opcode == 0x67;
  } while (IsLegacyPrefix(opcode));

  uint8_t layout;
  BranchKind branch = BranchKind::kNone;
  const bool one_byte_map = opcode != 0x0F;
  if (!one_byte_map) {
    if (!cursor.Next(opcode)) return false;
    if (opcode == 0x38 || opcode == 0x3A) {
      const bool has_imm8 = opcode == 0x3A;
      if (!cursor.Next(opcode)) return false;
      layout = has_imm8 ? MI8 : M;
    } else {
      layout = kTwoByteMap[opcode];
      // In this map only 80-8F carry kRelZ: the Jcc rel32 forms.
      if (layout & kRelZ) branch = BranchKind::kConditional;
    }
  } else {
    layout = kOneByteMap[opcode];
    if (layout & (kRel8 | kRelZ)) branch = OneByteBranchKind(opcode);
    // In 32-bit code C4/C5 with a register operand and 62 with one are VEX and EVEX.
    if ((opcode == 0xC4 || opcode == 0xC5 || opcode == 0x62) && cursor.position() < code.size() &&
        (code[cursor.position()] >> 6) == 3) {
      // The next byte is only peeked at, so LES, LDS and BOUND with a memory operand still leave
      // their ModRM for SkipModRM.
      return false;
    }
    // 8F with a reg field of 0 is POP r/m; any other reg field is read as an XOP prefix.
    if (opcode == 0x8F && cursor.position() < code.size() &&
        ((code[cursor.position()] >> 3) & 7) != 0) {
      return false;  // XOP
    }
  }
  // Undefined entries in either table end decoding here.
  if (layout & kInvalid) return false;

  uint8_t reg = 0;
  if ((layout & kModRM) && !SkipModRM(cursor, address16, reg)) return false;
  // TEST in groups F6/F7 (/0 and its alias /1) is the only member with an immediate.
  if (one_byte_map && (opcode == 0xF6 || opcode == 0xF7) && reg < 2) {
    // The layout gets its immediate only after ModRM is read, because the reg field chooses it.
    layout |= opcode == 0xF6 ? kImm8 : kImmZ;
  }
  // z is the operand-sized width that kImmZ and rel displacements share; a 66 prefix shrinks both
  // to 2 bytes.
  const size_t z = operand16 ? 2 : 4;
  size_t immediate = 0;
  if (layout & kImm8) immediate += 1;
  if (layout & kImm16) immediate += 2;
  if (layout & kImmZ) immediate += z;
  // The moffs width follows the address-size prefix, not the operand size.
  if (layout & kMoffs) immediate += address16 ? 2 : 4;
  // No branch entry in the tables has an immediate, so for branches this skips nothing and the
  // displacement below is the last field.
  if (!cursor.Skip(immediate)) return false;

  out = CpuInstruction{};
  // Example: EB FE has length 2 and displacement_size 1, and its target is 2 + (-2) = 0, the
  // instruction's own first byte.
  if (branch != BranchKind::kNone) {
    const size_t displacement = (layout & kRel8) ? 1 : z;
    if (!cursor.Skip(displacement)) return false;
    out.branch = branch;
    out.displacement_size = static_cast<uint8_t>(displacement);
    // The processor adds the displacement modulo 2^32, and so must we.
    out.target = static_cast<int32_t>(static_cast<uint32_t>(cursor.position()) +
                                      static_cast<uint32_t>(cursor.SignedBefore(displacement)));
  }
  // The length includes prefixes and is at most 15 by ByteCursor's cap, so it fits uint8_t.
  out.length = static_cast<uint8_t>(cursor.position());
  return true;
}

}  // namespace vx
