// How far the numbers of geometry and of attribute values reach.
//
// A model file holds finite numbers only: its readers refuse anything else, so a model
// that holds an infinity or a NaN could be saved but never read back. The validating
// entries therefore refuse arguments that are not finite, and changes whose results would
// not be; a reach is what they measure to tell the second kind before anything changes.
//
// The numbers are taken as rows (x, y, z, w) that a transformation multiplies from the
// right: a point weighs w = 1 (the translation moves it), a direction or a length w = 0,
// and a matrix adds its four rows. The reach keeps the largest magnitude of the x, y, z
// parts and of the weights; a NaN counts as an infinite magnitude.
#pragma once

class znAtData;
class znMatrix;
class znVector;

class znReach {
  public:
    void AddPoint(const znVector& p);
    void AddDirection(const znVector& d);
    // A length that scales with the geometry, such as a plane's extent.
    void AddLength(double s);
    void AddMatrix(const znMatrix& m);
    // The numbers of an attribute value: points (type 8) as points, vectors and normals
    // (3, 9) as directions, reals (2) as lengths, matrices (4, 10) by their rows. Values
    // of other types hold no numbers of this kind.
    void AddValue(const znAtData& value);

    double Coords() const { return coords_; }
    double Weight() const { return weight_; }
    bool IsFinite() const;

    // A bound on the magnitude of every number of the rows multiplied by m: column by
    // column, coords (|m0j| + |m1j| + |m2j|) + weight |m3j|; infinite when it overflows.
    double Through(const znMatrix& m) const;

  private:
    void Add(double x, double y, double z, double w);

    double coords_ = 0.0;
    double weight_ = 0.0;
};

// The magnitude of a number: |v|, or infinity for a NaN.
double znMagnitude(double v);
bool znIsFinite(const znVector& v);
bool znIsFinite(const znMatrix& m);
