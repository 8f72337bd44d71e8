#include "XmlPlatform.h"

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PanicHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <mutex>

#include "znError.h"
#include "znReadRefusal.h"

namespace {

constexpr const char* kUnit = "XmlPlatform";
constexpr int kLineNoStart = 20;
constexpr int kLineNoMemory = 30;
constexpr int kLinePanic = 40;

std::mutex g_lock;
int g_uses = 0;

// The library's own panic handler ends the process; a panic here becomes an error the
// command that needed XML reports.
class ThrowingPanic : public xercesc::PanicHandler {
  public:
    void panic(const PanicReasons) override {
        znRefuse<znErrNoModule>(kUnit, kLinePanic, "the XML library failed");
    }
};

ThrowingPanic g_panic;

}  // namespace

XmlPlatformUse::XmlPlatformUse() {
    const std::lock_guard<std::mutex> hold(g_lock);
    if (g_uses == 0) {
        try {
            xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale,
                                                  nullptr, &g_panic);
        } catch (const xercesc::OutOfMemoryException&) {
            znRefuse<znErrNoMemory>(kUnit, kLineNoMemory,
                                    "there is not enough memory to start the XML library");
        } catch (const xercesc::XMLException&) {
            znRefuse<znErrNoModule>(kUnit, kLineNoStart, "the XML library could not start");
        }
    }
    ++g_uses;
}

XmlPlatformUse::~XmlPlatformUse() {
    const std::lock_guard<std::mutex> hold(g_lock);
    if (--g_uses == 0) xercesc::XMLPlatformUtils::Terminate();
}

int XmlPlatformUse::Count() {
    const std::lock_guard<std::mutex> hold(g_lock);
    return g_uses;
}
