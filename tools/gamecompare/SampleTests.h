// Two-sample tests of whether two sets of games come from one distribution: Kolmogorov-Smirnov for numbers
// (game length, score), chi-square on a contingency table for categories (loss cause, item kinds). p-values
// are asymptotic: fine from a few dozen samples a side. Pure; any thread.
#pragma once

#include <string>
#include <vector>

namespace sampletests {

struct Result {
    double statistic = 0;  // D for Kolmogorov-Smirnov, X^2 for chi-square
    int degrees = 0;       // chi-square only
    double p = 1;
};

// The largest gap between the two empirical distribution functions, and the chance of one at least as large
// when both samples come from one continuous distribution. Empty samples give D = 0, p = 1.
Result kolmogorovSmirnov(std::vector<double> a, std::vector<double> b);

// Chi-square of the 2 x k table of category counts; categories whose expected count falls below 5 on either
// side are pooled into one, so the approximation holds. Fewer than two categories give X^2 = 0, p = 1.
Result chiSquare(const std::vector<std::string>& a, const std::vector<std::string>& b);

// The chance that a chi-square variable of `degrees` degrees of freedom exceeds x.
double chiSquareTail(double x, int degrees);

}  // namespace sampletests
