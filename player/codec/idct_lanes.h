// The one-dimensional inverse transform of idct.cpp on a vector of lanes, written once for
// the SIMD levels: each level's Lanes type brings its vector type and its 32-bit wrapping
// Add, Sub and MulShift (by a constant factor, then >> 11). Include it only in a file
// compiled for that level's instructions.
#pragma once

namespace vx {

template <typename Lanes>
inline void TransformLanes(typename Lanes::Vector x[8]) {
  using V = typename Lanes::Vector;
  const V t0 = Lanes::Add(x[0], x[4]);
  const V t1 = Lanes::Sub(x[0], x[4]);
  const V t2 = Lanes::Add(x[2], x[6]);
  const V t3 = Lanes::Sub(Lanes::MulShift(Lanes::Sub(x[2], x[6]), 2896), t2);
  const V e0 = Lanes::Add(t0, t2), e3 = Lanes::Sub(t0, t2);
  const V e1 = Lanes::Add(t1, t3), e2 = Lanes::Sub(t1, t3);
  const V s0 = Lanes::Add(x[5], x[3]), d0 = Lanes::Sub(x[5], x[3]);
  const V s1 = Lanes::Add(x[1], x[7]), d1 = Lanes::Sub(x[1], x[7]);
  const V o0 = Lanes::Add(s1, s0);
  const V b = Lanes::MulShift(Lanes::Add(d1, d0), 3784);
  const V o2 = Lanes::Add(Lanes::Sub(Lanes::MulShift(d0, -5352), o0), b);
  const V o3 = Lanes::Sub(Lanes::MulShift(Lanes::Sub(s1, s0), 2896), o2);
  const V o4 = Lanes::Add(Lanes::Sub(Lanes::MulShift(d1, 2217), b), o3);
  x[0] = Lanes::Add(e0, o0);
  x[7] = Lanes::Sub(e0, o0);
  x[1] = Lanes::Add(e1, o2);
  x[6] = Lanes::Sub(e1, o2);
  x[2] = Lanes::Add(e2, o3);
  x[5] = Lanes::Sub(e2, o3);
  x[4] = Lanes::Add(e3, o4);
  x[3] = Lanes::Sub(e3, o4);
}

}  // namespace vx
