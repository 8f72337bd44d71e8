// znSparMat: a square sparse matrix of doubles with a least-squares solver.
//
// Every stored value sits in two lists, its row's and its column's, so that both A x and
// A^T x cost one visit per stored value. Entries keep the order in which they were first
// set; nothing is sorted or removed, and a value never set reads as 0.
//
// Callers keep 0 <= i, j < n: their indices come from their own numbering, never from a
// file, and debug builds assert them.
#pragma once

#include <cstdint>
#include <memory>

#include "znArray.h"

// One stored value and the index of the other coordinate: (v, j) in row list i and
// (v, i) in column list j both mean A[i][j] = v.
struct znSparEntry {
    double value;
    std::int32_t index;
};

class znSparMat {
  public:
    // An n x n matrix without entries.
    explicit znSparMat(int n);
    // Frees the column lists, then the row lists.
    ~znSparMat();
    znSparMat(const znSparMat&) = delete;
    znSparMat& operator=(const znSparMat&) = delete;

    int Order() const { return n_; }

    // A[i][j] = value, replacing an entry already set in both of its lists.
    void Set(int i, int j, double value);
    // A[i][j], searched in the shorter of row i and column j (the row on a tie).
    double Get(int i, int j) const;
    // y = A x when transposed is 0, else y = A^T x; y (n doubles) is overwritten.
    void Multiply(const double* x, double* y, int transposed) const;

    // Least-squares solution of A x = b by conjugate gradients on the normal equations,
    // starting from x and leaving the result there. residual, when given, receives
    // |A x - b|^2 of the x returned. znErrInvMatrix ("znSparMat") when a search direction
    // lies in the null space of A, or when three passes of 10 n steps each do not
    // converge; x then holds the last iterate. steps, when given, receives the number of
    // steps taken over all passes.
    void Solve(const double* b, double* x, double* residual, int* steps = nullptr) const;

  private:
    int n_;
    std::unique_ptr<znArray<znSparEntry>[]> rows_;
    std::unique_ptr<znArray<znSparEntry>[]> cols_;
};
