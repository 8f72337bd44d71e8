#include "FakeModules.h"

namespace fakes {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace fakes
