// A stable merge sort for comparators that need not be consistent: tolerance-aware
// comparisons are not transitive, and a sort that trusts transitivity may read past the
// ends of its range. This one only ever compares elements inside the range, whatever the
// comparator answers.
#pragma once

#include <cstdint>
#include <vector>

// Sorts data[0 .. n) so that cmp(a, b) > 0 puts a after b; equal answers keep the order.
template <class T, class Cmp>
void znMergeSort(T* data, std::int32_t n, Cmp cmp) {
    if (data == nullptr || n < 2) return;
    constexpr std::int32_t kRun = 16;
    for (std::int32_t lo = 0; lo < n; lo += kRun) {
        const std::int32_t hi = lo + kRun < n ? lo + kRun : n;
        for (std::int32_t i = lo + 1; i < hi; ++i) {
            T v = data[i];
            std::int32_t j = i;
            while (j > lo && cmp(data[j - 1], v) > 0) {
                data[j] = data[j - 1];
                --j;
            }
            data[j] = v;
        }
    }
    std::vector<T> buffer(static_cast<std::size_t>(n));
    T* from = data;
    T* to = buffer.data();
    for (std::int32_t width = kRun; width < n; width *= 2) {
        for (std::int32_t lo = 0; lo < n; lo += 2 * width) {
            const std::int32_t mid = lo + width < n ? lo + width : n;
            const std::int32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            std::int32_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi)
                to[k++] = cmp(from[a], from[b]) > 0 ? from[b++] : from[a++];
            while (a < mid)
                to[k++] = from[a++];
            while (b < hi)
                to[k++] = from[b++];
        }
        T* t = from;
        from = to;
        to = t;
        if (width > INT32_MAX / 2) break;
    }
    if (from != data) {
        for (std::int32_t i = 0; i < n; ++i)
            data[i] = from[i];
    }
}
