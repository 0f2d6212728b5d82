// The two-sample tests against values worked out by hand and from published tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleTests.h"

namespace {

using sampletests::chiSquare;
using sampletests::chiSquareTail;
using sampletests::kolmogorovSmirnov;

TEST(SampleTestsTest, ChiSquareTailMatchesTheTables) {
    struct Case {
        double x;
        int degrees;
        double p;
    };
    for (const Case& c : {Case{3.841, 1, 0.05}, Case{6.635, 1, 0.01}, Case{5.991, 2, 0.05}, Case{11.345, 3, 0.01},
                          Case{18.307, 10, 0.05}, Case{0, 4, 1}})
        EXPECT_NEAR(chiSquareTail(c.x, c.degrees), c.p, 2e-4) << c.x << " with " << c.degrees;
}

TEST(SampleTestsTest, KolmogorovSmirnovFindsTheLargestGapAndCountsTiesOnce) {
    // Every value of one below every value of the other: the gap is 1, and 20 a side make it certain.
    std::vector<double> low, high;
    for (int i = 0; i < 20; ++i) {
        low.push_back(i);
        high.push_back(100 + i);
    }
    EXPECT_DOUBLE_EQ(kolmogorovSmirnov(low, high).statistic, 1);
    EXPECT_LT(kolmogorovSmirnov(low, high).p, 1e-6);
    // The same sample twice: no gap, p of 1, ties and all.
    const std::vector<double> tied = {1, 1, 2, 2, 2, 3, 5, 5};
    EXPECT_DOUBLE_EQ(kolmogorovSmirnov(tied, tied).statistic, 0);
    EXPECT_DOUBLE_EQ(kolmogorovSmirnov(tied, tied).p, 1);
    // {1,2,3,4} against {3,4,5,6}: after 2 the first has 1/2, the second 0.
    EXPECT_DOUBLE_EQ(kolmogorovSmirnov({1, 2, 3, 4}, {3, 4, 5, 6}).statistic, 0.5);
    EXPECT_DOUBLE_EQ(kolmogorovSmirnov({}, {1, 2}).p, 1);
}

TEST(SampleTestsTest, ChiSquareOfATableAndItsPooling) {
    // 60/40 against 40/60: each expected count is 50, X^2 = 4 * (10^2 / 50) = 8 on one degree.
    std::vector<std::string> a(60, "castle"), b(40, "castle");
    a.insert(a.end(), 40, "moves");
    b.insert(b.end(), 60, "moves");
    const sampletests::Result split = chiSquare(a, b);
    EXPECT_NEAR(split.statistic, 8, 1e-9);
    EXPECT_EQ(split.degrees, 1);
    EXPECT_NEAR(split.p, 0.00468, 1e-4);
    // Categories too rare to stand alone are pooled and folded into the smallest that stands: castle, moves and
    // rare, two degrees rather than five.
    a.push_back("x");
    b.push_back("y");
    a.push_back("z");
    std::vector<std::string> c(10, "rare");
    a.insert(a.end(), c.begin(), c.end());
    b.insert(b.end(), c.begin(), c.end());
    EXPECT_EQ(chiSquare(a, b).degrees, 2);
    // One category only: nothing to compare.
    EXPECT_DOUBLE_EQ(chiSquare({"a", "a"}, {"a"}).p, 1);
}

}  // namespace
