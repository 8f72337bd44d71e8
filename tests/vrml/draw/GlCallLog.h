// A record of chosen GL calls the drawing makes: the test binary defines those functions
// itself, so that calls from the library reach them first; each is logged and passed on
// to the GL the context belongs to. Feedback shows what was drawn; the log shows how
// (how often a colour was set, which lists were called, what was deleted).
#pragma once

#include <string>
#include <vector>

namespace vrmltest {

struct GlCall {
    std::string name;
    std::vector<double> args;
};

// What glBegin and glEnd bracketed, each vertex with the normal, texture coordinate and
// colour current when it was given.
struct GlVertex {
    double point[3] = {0, 0, 0};
    double normal[3] = {0, 0, 1};
    double texture[2] = {0, 0};
    double color[4] = {1, 1, 1, 1};
};
struct GlPrimitive {
    unsigned mode = 0;
    std::vector<GlVertex> vertices;
};

class GlCallLog {
  public:
    // Starts an empty record; calls are logged while a log lives (one at a time).
    GlCallLog();
    ~GlCallLog();
    GlCallLog(const GlCallLog&) = delete;
    GlCallLog& operator=(const GlCallLog&) = delete;

    const std::vector<GlCall>& Calls() const { return calls_; }
    std::vector<GlCall> Calls(const std::string& name) const;
    int Count(const std::string& name) const;
    // Whether glEnable (glDisable) was called for cap.
    bool Enabled(unsigned cap) const;
    bool Disabled(unsigned cap) const;
    void Clear() { calls_.clear(); }
    // The immediate-mode primitives among the calls.
    std::vector<GlPrimitive> Primitives() const;
    // What each glDrawElements drew from the client arrays (float arrays only), the
    // attributes of the arrays that were enabled.
    const std::vector<GlPrimitive>& ArrayDraws() const { return arrayDraws_; }
    static void RecordArrayDraw(GlPrimitive primitive);

    // Appends to the live log, if any (the interposed functions).
    static void Record(const char* name, std::vector<double> args);

  private:
    std::vector<GlCall> calls_;
    std::vector<GlPrimitive> arrayDraws_;
};

}  // namespace vrmltest
