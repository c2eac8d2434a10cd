// Every level's video kernels, for the table builder; private to the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

void PutSamplesPlain(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]);
void AddSamplesPlain(uint8_t block[64], const int32_t samples[64]);
void AddResiduePlain(uint8_t block[64], const uint8_t residue[64]);

}  // namespace vx
