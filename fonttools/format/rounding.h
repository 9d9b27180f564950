#pragma once
// Every font tool turns reals into whole numbers the same way: to the nearest whole number, a
// half going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).

namespace chr {

// The nearest whole number, halves to even. NaN and infinities come back unchanged.
double RoundHalfEven(double value);

}  // namespace chr
