#include "platform/Application.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

namespace {

// An application whose start writes to a pipe whose reader has gone, as a
// connection to an X server that was killed is written to: the write must
// fail with EPIPE for the program's own end to take, not kill the process.
class WritesToAGonePeer : public platform::Application {
public:
    int writeError = 0;

protected:
    bool InitInstance() override
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return false;
        ::close(ends[0]);
        const char byte = 0;
        if (::write(ends[1], &byte, 1) < 0)
            writeError = errno;
        ::close(ends[1]);
        return false;
    }
};

TEST(Application, AWriteToAPeerThatWentFailsInsteadOfEndingTheProcess)
{
    // In a child, so that a SIGPIPE the run lets through ends only it.
    EXPECT_EXIT(
        {
            WritesToAGonePeer app;
            app.Run(std::string());
            std::_Exit(app.writeError == EPIPE ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
