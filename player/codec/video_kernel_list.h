// Every level's video kernels, for the table builder; private to the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

void PutSamplesPlain(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]);
void AddSamplesPlain(uint8_t block[64], const int32_t samples[64]);
void AddResiduePlain(uint8_t block[64], const uint8_t residue[64]);

void InverseDctMmx(const int16_t coefficients[64], const int32_t factors[64], int32_t samples[64]);
void PutSamplesMmx(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]);
void AddSamplesMmx(uint8_t block[64], const int32_t samples[64]);
void AddResidueMmx(uint8_t block[64], const uint8_t residue[64]);
void FillBlockMmx(uint8_t* out, ptrdiff_t pitch, uint8_t value);
void CopyBlockMmx(uint8_t* out, ptrdiff_t out_pitch, const uint8_t* in, ptrdiff_t in_pitch);
void EnlargeBlockMmx(uint8_t* out, ptrdiff_t pitch, const uint8_t block[64]);

void InverseDctSse2(const int16_t coefficients[64], const int32_t factors[64], int32_t samples[64]);
void PutSamplesSse2(uint8_t* out, ptrdiff_t pitch, const int32_t samples[64]);
void AddSamplesSse2(uint8_t block[64], const int32_t samples[64]);
void AddResidueSse2(uint8_t block[64], const uint8_t residue[64]);
void FillBlockSse2(uint8_t* out, ptrdiff_t pitch, uint8_t value);
void CopyBlockSse2(uint8_t* out, ptrdiff_t out_pitch, const uint8_t* in, ptrdiff_t in_pitch);
void EnlargeBlockSse2(uint8_t* out, ptrdiff_t pitch, const uint8_t block[64]);

}  // namespace vx
