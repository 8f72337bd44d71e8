// A slab as a VRML97 scene, for the window tests of the camera on models larger and smaller
// than the default camera frames.
#pragma once

#include <QString>

#include <string>

namespace slabscene {

// A slab size x size x size / 10 from the origin, as a VRML97 box of six faces.
inline std::string Slab(double size) {
    const auto n = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
    const std::string s = n(size), t = n(size / 10);
    return "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [ "
           "0 0 0, " + s + " 0 0, " + s + " " + s + " 0, 0 " + s + " 0, "
           "0 0 " + t + ", " + s + " 0 " + t + ", " + s + " " + s + " " + t + ", 0 " + s + " " + t +
           " ] } coordIndex [ 0 3 2 1 -1, 4 5 6 7 -1, 0 1 5 4 -1, 1 2 6 5 -1, 2 3 7 6 -1, "
           "3 0 4 7 -1 ] } }\n";
}

}  // namespace slabscene
