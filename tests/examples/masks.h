// Comparing the pictures of two renderers by the pixels each calls an
// object.
#pragma once

#include <vector>

namespace demotest {

// How two object masks of one picture size agree: the pixels where both
// say the same, and the pixels each calls an object.
struct MaskAgreement {
    int agree = 0, in_first = 0, in_second = 0;
    double fraction = 0.0;
};

inline MaskAgreement compare_masks(const std::vector<bool>& first,
                                   const std::vector<bool>& second) {
    MaskAgreement result;
    for (std::size_t k = 0; k < first.size() && k < second.size(); ++k) {
        result.agree += first[k] == second[k];
        result.in_first += first[k];
        result.in_second += second[k];
    }
    if (!first.empty()) result.fraction = static_cast<double>(result.agree) / first.size();
    return result;
}

}  // namespace demotest
