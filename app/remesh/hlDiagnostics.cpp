#include "hlDiagnostics.h"

#include <iostream>

namespace hlremesh {

namespace {

std::ostream* current = nullptr;

}  // namespace

std::ostream& Diagnostics() {
    return current != nullptr ? *current : std::cout;
}

DiagnosticsRedirect::DiagnosticsRedirect(std::ostream& stream) : previous_(current) {
    current = &stream;
}

DiagnosticsRedirect::~DiagnosticsRedirect() {
    current = previous_;
}

}  // namespace hlremesh
