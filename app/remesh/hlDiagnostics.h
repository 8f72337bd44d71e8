// Where the remeshing tools write their internal diagnostics: lines for whoever looks into
// a run, never for the user, who is told through message boxes. They go to the standard
// output stream unless a redirection, a test's for one, holds another stream.
#pragma once

#include <iosfwd>

namespace hlremesh {

// The stream the diagnostics go to now.
std::ostream& Diagnostics();

// Sends the diagnostics to the stream while it lives; the stream before comes back when
// it ends, also on an error.
class DiagnosticsRedirect {
  public:
    explicit DiagnosticsRedirect(std::ostream& stream);
    ~DiagnosticsRedirect();
    DiagnosticsRedirect(const DiagnosticsRedirect&) = delete;
    DiagnosticsRedirect& operator=(const DiagnosticsRedirect&) = delete;

  private:
    std::ostream* previous_;
};

}  // namespace hlremesh
