// How the windows' pictures reach the X server: without shared memory unless the user says
// otherwise through Qt's own variable.

#include "startup/DrawingTransport.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr char kVariable[] = "QT_XCB_NO_MITSHM";

std::optional<std::string> variable()
{
    if (!qEnvironmentVariableIsSet(kVariable))
        return std::nullopt;
    return qgetenv(kVariable).toStdString();
}

TEST(DrawingTransport, SharedMemoryOffUnlessTheUserChose)
{
    const struct {
        std::optional<std::string> given;
        std::optional<std::string> after;  // what Qt reads: any value, even empty, turns it off
    } cases[] = {
        {std::nullopt, "1"},  // not set: off
        {"1", "1"},  // the user's own: kept
        {"yes", "yes"},      {"", ""},
        {"0", std::nullopt},  // the user's 0: shared memory on, so Qt must not see the variable
    };
    for (const auto& c : cases) {
        if (c.given)
            qputenv(kVariable, QByteArray(c.given->c_str()));
        else
            qunsetenv(kVariable);
        chooseDrawingTransport();
        EXPECT_EQ(variable(), c.after) << "given " << c.given.value_or("(not set)");
        handDrawingTransportBack();
        EXPECT_EQ(variable(), c.given) << "what the game starts sees the user's own";
    }
    qunsetenv(kVariable);
}

}  // namespace
