// The display values the colour and material commands store and the scene reads: an RGB
// colour, and the material record of 18 reals.
#pragma once

#include <array>

// Red, green and blue, each 0 to 1.
struct ktColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;

    ktColor() = default;
    ktColor(double r, double g, double b) : red(r), green(g), blue(b) {}
};

// A shading material as stored under "M#DefMaterial" and "S$Material". The two further
// values are carried unchanged; the scene reads past them.
struct ktMaterialRecord {
    static constexpr int kValueCount = 18;

    ktColor ambient{0.2, 0.2, 0.2};
    ktColor diffuse{0.8, 0.8, 0.8};
    ktColor specular;
    ktColor emission;
    double shininess = 0.0;
    // The scene derives the opacity from it.
    ktColor transparency;
    double further[2] = {1.0, 1.0};

    // The values in their stored order: ambient, diffuse, specular, emission, shininess,
    // transparency, the two further values.
    std::array<double, kValueCount> Values() const {
        return {ambient.red,   ambient.green,    ambient.blue,       diffuse.red,
                diffuse.green, diffuse.blue,     specular.red,       specular.green,
                specular.blue, emission.red,     emission.green,     emission.blue,
                shininess,     transparency.red, transparency.green, transparency.blue,
                further[0],    further[1]};
    }
};
