// The window's renderer: which one the facts of a machine choose, and the child process
// that says what GL a display gives, answering, failing or hanging.
#include "frontend/renderer_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Frontend::GlProbeResult;
using Frontend::RendererMode;

// Pairs GL renderer strings with whether the CPU does the drawing. The near misses matter most:
// the Radeon row contains "LLVM 15.0.6" yet is hardware, so "LLVM" alone must not decide, and
// neither must "Mesa", which starts both "Mesa X11" (CPU) and "Mesa Intel" (hardware). An empty
// name counts as not software.
TEST(RendererChoice, GlRenderersThatRunOnTheCpu) {
    const std::pair<const char*, bool> table[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"zink (llvmpipe)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", false},
        {"", false},
    };
    for (const auto& [name, cpu] : table)
        EXPECT_EQ(Frontend::IsSoftwareGl(name), cpu) << name;
}

// Fixes the order of precedence: an explicit mode beats SDL_RENDER_DRIVER, which beats the probe's
// result. So Gpu with the driver variable "software" on llvmpipe still gives the GPU. Only when
// the first two are silent do the probe outcome and the video driver decide.
TEST(RendererChoice, FactsChooseTheRenderer) {
    const GlProbeResult llvmpipe{GlProbeResult::Gl, "llvmpipe (LLVM 15.0.6, 256 bits)", {}};
    const GlProbeResult intel{GlProbeResult::Gl, "Mesa Intel(R) UHD Graphics 620", {}};
    const GlProbeResult noGl{GlProbeResult::NoGl, "cannot make a GL context: no GLX", {}};
    const GlProbeResult hung{GlProbeResult::NoAnswer, "nothing within 2000 ms", {}};
    const GlProbeResult notRun{GlProbeResult::NotRun, "", {}};
    const GlProbeResult pending{GlProbeResult::Pending, "", {}};
    struct Case {
        RendererMode asked;
        const char* renderDriver;
        const char* video;
        GlProbeResult gl;
        bool software;
        // In each row this is true exactly when software is true and the video driver is not
        // wayland. With no GL on wayland, for instance, software is true and framebuffer is false.
        bool framebuffer;
        const char* why;  // the start of it
    };
    const Case cases[] = {
        {RendererMode::Auto, "", "x11", llvmpipe, true, true,
         "GL is a software rasteriser: llvmpipe"},
        {RendererMode::Auto, "", "x11", intel, false, false, "GL is hardware: Mesa Intel"},
        {RendererMode::Auto, "", "x11", noGl, true, true, "no GL: cannot make a GL context"},
        {RendererMode::Auto, "", "x11", hung, true, true, "the GL probe gave no answer"},
        {RendererMode::Auto, "", "x11", notRun, false, false, "GL was not probed"},
        // The first start does not wait for the probe.
        {RendererMode::Auto, "", "x11", pending, true, true, "GL is being probed"},
        {RendererMode::Auto, "", "wayland", pending, false, false, "GL is being probed"},
        // Wayland shows a software renderer's pixels through GL anyway.
        {RendererMode::Auto, "", "wayland", llvmpipe, false, false, "GL is a software rasteriser"},
        {RendererMode::Auto, "", "wayland", noGl, true, false, "no GL"},
        {RendererMode::Auto, "", "offscreen", llvmpipe, true, true, "GL is a software rasteriser"},
        // SDL's own variable chooses when the command line does not.
        {RendererMode::Auto, "software", "x11", intel, true, true, "SDL_RENDER_DRIVER=software"},
        {RendererMode::Auto, "Software", "x11", intel, true, true, "SDL_RENDER_DRIVER=Software"},
        {RendererMode::Auto, "opengles2", "x11", llvmpipe, false, false,
         "SDL_RENDER_DRIVER=opengles2"},
        {RendererMode::Gpu, "software", "x11", llvmpipe, false, false, "--renderer gpu"},
        {RendererMode::Software, "opengl", "x11", intel, true, true, "--renderer software"},
        {RendererMode::Software, "", "wayland", intel, true, false, "--renderer software"},
    };
    for (const Case& c : cases) {
        // The facts go in as plain values, so a row can describe a display that the machine
        // running the test does not have.
        const Frontend::RendererChoice choice =
            Frontend::ChooseRenderer({c.asked, c.renderDriver, c.video, c.gl});
        // Rows have no name of their own, so this labels a failure. The not-run and pending rows
        // on x11 both have empty text and get the same label; the reason printed below tells them
        // apart.
        const std::string what = std::string(c.video) + " " + c.renderDriver + " " + c.gl.text;
        EXPECT_EQ(choice.software, c.software) << what;
        EXPECT_EQ(choice.framebuffer, c.framebuffer) << what;
        // Only the start is compared, which lets a row stop at "GL is hardware: Mesa Intel" while
        // the reason goes on with the full renderer string.
        EXPECT_TRUE(choice.why.starts_with(c.why)) << what << ": " << choice.why;
    }
}

// Mode names match in lower case only, unlike the SDL variable, where "Software" is accepted in
// the table above. An SDL driver name such as "opengl" is not a mode either.
TEST(RendererChoice, ModesByName) {
    EXPECT_EQ(Frontend::ParseRendererMode("auto"), RendererMode::Auto);
    EXPECT_EQ(Frontend::ParseRendererMode("gpu"), RendererMode::Gpu);
    EXPECT_EQ(Frontend::ParseRendererMode("software"), RendererMode::Software);
    EXPECT_FALSE(Frontend::ParseRendererMode("GPU"));
    EXPECT_FALSE(Frontend::ParseRendererMode("opengl"));
}

// A stand-in for the game's --probe-gl: a shell script with the given body.
class GlProbeTest : public testing::Test {
protected:
    // The process id and the test's name make the directory unique, so tests running at the same
    // time in separate processes do not overwrite each other's script.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("puzzlebox-probe-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes the body to a script, starts it as the probe and waits up to timeoutMs for its
    // result. The script exits with 9 unless its first argument is --probe-gl, so a wrong argument
    // shows up as a failed expectation. A second call in the same test overwrites the script.
    GlProbeResult Run(const std::string& body, int timeoutMs = 5000) {
        const fs::path script = dir / "probe.sh";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. That has to come before the start: a file still open for writing can be
        // refused by the kernel as busy.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "[ \"$1\" = --probe-gl ] || exit 9\n"
                              << body << "\n";
        // A file made by ofstream has no execute permission, and without it the script could not
        // be started directly.
        fs::permissions(script, fs::perms::owner_all);
        Frontend::GlProbe probe;
        probe.Start(script.string());
        return probe.Finish(timeoutMs);
    }
    fs::path dir;
};

// The first word of the answer sets the outcome and the rest becomes the text. "none" still means
// NoGl although the script exits with 1. Without an answer line, the text tells how the child
// ended.
TEST_F(GlProbeTest, ReadsTheAnswer) {
    struct Case {
        const char* body;
        GlProbeResult::Outcome outcome;
        const char* text;
    };
    // Edge cases among the rows: the printf answer has no newline and is still read whole, a stray
    // warning line is not taken for an answer, and "gl half" goes to stderr, so it does not count
    // and status 3 is reported.
    const Case cases[] = {
        {"echo 'gl llvmpipe (LLVM 15.0.6, 256 bits)'", GlProbeResult::Gl,
         "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {"printf 'gl Mesa Intel(R) UHD Graphics 620'", GlProbeResult::Gl,
         "Mesa Intel(R) UHD Graphics 620"},
        {"echo 'none cannot make a GL context: no GLX'; exit 1", GlProbeResult::NoGl,
         "cannot make a GL context: no GLX"},
        {"echo 'a driver warning'; exit 0", GlProbeResult::NoAnswer, "it ended with status 0"},
        {"kill -SEGV $$", GlProbeResult::NoAnswer, "it died of signal 11"},
        {"echo 'gl half' >&2; exit 3", GlProbeResult::NoAnswer, "it ended with status 3"},
    };
    for (const Case& c : cases) {
        const GlProbeResult result = Run(c.body);
        EXPECT_EQ(result.outcome, c.outcome) << c.body;
        EXPECT_EQ(result.text, c.text) << c.body;
    }
}

TEST_F(GlProbeTest, OneThatHangsIsKilledInTime) {
    const auto start = std::chrono::steady_clock::now();
    // exec: the shell itself becomes the sleep, so killing the child kills it.
    const GlProbeResult result = Run("exec sleep 30", 200);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.outcome, GlProbeResult::NoAnswer);
    EXPECT_EQ(result.text, "nothing within 200 ms");
    // The limit is loose enough for a slow machine, yet far below the 30 s sleep, so waiting for
    // the child to end by itself would fail here.
    EXPECT_LT(took, std::chrono::seconds(10));

    // One that answers, then hangs (a driver stuck in its teardown), is taken at its word.
    const GlProbeResult answered = Run("echo 'gl stuck after'; exec sleep 30", 20000);
    EXPECT_EQ(answered.outcome, GlProbeResult::Gl);
    EXPECT_EQ(answered.text, "stuck after");
    // Measured from the same start, so both runs together must fit in 10 s. As the second timeout
    // alone is 20 s, Finish has to return once the answer is read.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Being unable to start is NotRun, not NoAnswer, and the difference counts: on x11 the table above
// keeps the GPU for NotRun but falls back to software for NoAnswer.
TEST_F(GlProbeTest, AProgramThatCannotRunIsNoProbe) {
    Frontend::GlProbe probe;
    probe.Start((dir / "missing").string());
    const GlProbeResult result = probe.Finish(1000);
    EXPECT_EQ(result.outcome, GlProbeResult::NotRun);
    EXPECT_NE(result.text.find("cannot run"), std::string::npos) << result.text;
    // Without a start there is nothing to wait for.
    Frontend::GlProbe never;
    EXPECT_EQ(never.Finish(1000).outcome, GlProbeResult::NotRun);
}

TEST_F(GlProbeTest, AnAnswerIsSavedPerDisplayAndForgottenWhenItsGlFilesChange) {
    // The probe lists the files its GL came from before its answer.
    const fs::path driver = dir / "driver.so";
    std::ofstream(driver) << "one";
    // The script prints a line with the word file, the path, the size in bytes and the
    // modification time to nine decimals. The stat command runs inside the script, so it describes
    // the driver as it is at probe time: 3 bytes for "one".
    const std::string listing = "echo \"file " + driver.string() + " $(stat -c '%s %.9Y' " +
                                driver.string() + ")\"; echo 'gl Mesa Intel(R) UHD Graphics 620'";
    const GlProbeResult gl = Run(listing);
    ASSERT_EQ(gl.outcome, GlProbeResult::Gl);
    ASSERT_EQ(gl.files.size(), 1u);
    const std::string answers = (dir / "answers").string();
    // Nothing has been saved yet, so a missing answers file must simply give no answer.
    EXPECT_FALSE(Frontend::LoadGlAnswer(answers, "DISPLAY=:1\n"));
    Frontend::SaveGlAnswer(answers, "DISPLAY=:1\n", gl);
    const auto again = Frontend::LoadGlAnswer(answers, "DISPLAY=:1\n");
    ASSERT_TRUE(again) << gl.files[0];
    EXPECT_EQ(again->outcome, GlProbeResult::Gl);
    EXPECT_EQ(again->text, "Mesa Intel(R) UHD Graphics 620");
    EXPECT_FALSE(Frontend::LoadGlAnswer(answers, "DISPLAY=:2\n")) << "another display";
    // A driver updated (another size) makes the answer stale.
    std::ofstream(driver) << "an update";
    // The same key was found a moment ago. The driver has grown from 3 bytes to 9, so the change
    // shows even if the clock is too coarse to alter the time.
    EXPECT_FALSE(Frontend::LoadGlAnswer(answers, "DISPLAY=:1\n"));
    // An answer without files cannot tell a change, so it is not kept.
    Frontend::SaveGlAnswer(answers, "DISPLAY=:3\n", {GlProbeResult::Gl, "x", {}});
    EXPECT_FALSE(Frontend::LoadGlAnswer(answers, "DISPLAY=:3\n"));
}

}  // namespace
