/*
 * Reduces two samples to one statistic and the p-value that belongs to it. Numbers are sorted and
 * walked side by side for the largest gap, which kolmogorovTail turns into a chance. Categories
 * are counted into a table, sparse rows are merged, and the summed deviations go through
 * chiSquareTail to lowerGamma. Input that leaves nothing to compare returns the default Result,
 * whose p of 1 reads as no difference.
 */
#include "SampleTests.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sampletests {

namespace {

// Kolmogorov's distribution: the chance that the scaled largest gap exceeds lambda.
double kolmogorovTail(double lambda) {
    // Identical samples arrive with lambda 0, where the hundred alternating terms would cancel to
    // 0 instead of 1.
    if (lambda < 1e-3) return 1;
    double sum = 0;
    // The first term dominates for larger gaps: lambda 1.36 gives about 0.049.
    for (int k = 1; k <= 100; ++k) sum += (k % 2 ? 2.0 : -2.0) * std::exp(-2.0 * k * k * lambda * lambda);
    return std::clamp(sum, 0.0, 1.0);
}

// The regularised lower incomplete gamma P(a, x), by its series below a + 1 and its continued fraction above.
double lowerGamma(double a, double x) {
    if (x <= 0) return 0;
    // Worked out in logarithms, because the power and the gamma function would overflow separately
    // for large a.
    const double front = std::exp(-x + a * std::log(x) - std::lgamma(a));
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n < 1000 && std::fabs(term) > std::fabs(sum) * 1e-14; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return std::min(1.0, sum * front);
    }
    // Stands in for a denominator that reaches zero, so the divisions below stay finite.
    const double tiny = 1e-300;
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-14) break;
    }
    // The fraction yields the upper part, hence the subtraction.
    return std::max(0.0, 1 - front * h);
}

}  // namespace

double chiSquareTail(double x, int degrees) {
    if (degrees < 1) return 1;
    // Both arguments are halved: x = 5.99 with 2 degrees asks for P(1, 2.995) and gives about
    // 0.05.
    return 1 - lowerGamma(degrees / 2.0, x / 2);
}

Result kolmogorovSmirnov(std::vector<double> a, std::vector<double> b) {
    Result result;
    if (a.empty() || b.empty()) return result;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const double n = static_cast<double>(a.size()), m = static_cast<double>(b.size());
    size_t i = 0, j = 0;
    double gap = 0;
    // Stopping when one sample runs out loses nothing: its function is at 1 and the other can only
    // climb towards it. For {1, 2} and {2, 3} the gaps are 0.5 and 0.5, so D = 0.5.
    while (i < a.size() && j < b.size()) {
        // Both functions step past every copy of the smaller value at once, so ties count once.
        const double x = std::min(a[i], b[j]);
        while (i < a.size() && a[i] == x) ++i;
        while (j < b.size() && b[j] == x) ++j;
        gap = std::max(gap, std::fabs(i / n - j / m));
    }
    const double effective = std::sqrt(n * m / (n + m));
    result.statistic = gap;
    // The added terms correct for small samples: 100 a side with a gap of 0.2 gives lambda 7.207 *
    // 0.2 = 1.441 and p of about 0.031.
    result.p = kolmogorovTail((effective + 0.12 + 0.11 / effective) * gap);
    return result;
}

Result chiSquare(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    Result result;
    std::map<std::string, std::pair<double, double>> counts;
    for (const std::string& x : a) counts[x].first += 1;
    for (const std::string& x : b) counts[x].second += 1;
    const double n = static_cast<double>(a.size()), m = static_cast<double>(b.size());
    if (n == 0 || m == 0) return result;
    std::vector<std::pair<double, double>> cells;
    std::pair<double, double> pooled{0, 0};
    for (const auto& entry : counts) {
        const double total = entry.second.first + entry.second.second;
        // The smaller side has the smaller expected count, so testing it covers both: with 100
        // against 300, a category needs 20 in total.
        if (total * std::min(n, m) / (n + m) < 5) {
            pooled.first += entry.second.first;
            pooled.second += entry.second.second;
        } else {
            cells.push_back(entry.second);
        }
    }
    if (pooled.first + pooled.second > 0) {
        // Too small even together: folded into the smallest category that stands alone.
        if ((pooled.first + pooled.second) * std::min(n, m) / (n + m) < 5 && !cells.empty()) {
            auto smallest = std::min_element(cells.begin(), cells.end(), [](const auto& x, const auto& y) {
                return x.first + x.second < y.first + y.second;
            });
            smallest->first += pooled.first;
            smallest->second += pooled.second;
        } else {
            // If every category was sparse, this is the only cell, and the check below returns p =
            // 1.
            cells.push_back(pooled);
        }
    }
    if (cells.size() < 2) return result;
    double x2 = 0;
    for (const auto& cell : cells) {
        const double total = cell.first + cell.second;
        // Neither can be zero, since both samples and each cell hold something. Cells {30, 10} and
        // {10, 30} expect 20 everywhere, giving X^2 = 20 with 1 degree.
        const double expectA = total * n / (n + m), expectB = total * m / (n + m);
        x2 += (cell.first - expectA) * (cell.first - expectA) / expectA +
              (cell.second - expectB) * (cell.second - expectB) / expectB;
    }
    result.statistic = x2;
    result.degrees = static_cast<int>(cells.size()) - 1;
    result.p = chiSquareTail(x2, result.degrees);
    return result;
}

}  // namespace sampletests
