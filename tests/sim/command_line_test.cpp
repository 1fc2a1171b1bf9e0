// The command line: subcommands, their options and the usage errors that keep a
// mistyped flag from being taken for a scenario.

#include <gtest/gtest.h>

#include "cli/command_line.h"

namespace sim::cli {
namespace {

// Passes argument lists, without the program name, to parse_command_line and checks which of its
// two outcomes comes back: options filled in, or options empty and error holding the text for the
// user. The first test covers accepted lines, the values read from them and some defaults. The
// second runs a table of refused lines, and the third looks for fixed passages in the help that
// help_text returns for a topic. Each call gets its own argument list and its own result, so the
// blocks can be read separately, except that the first parse is looked at again later for a
// default.
TEST(CommandLine, ReadsEachSubcommandsOptions) {
    ParsedCommandLine run = parse_command_line({"run", "a.scenario", "--out", "o", "--summary", "--device", "d"});
    // The assertion has to stop the test here, because the lines below dereference options, which
    // is empty after a refusal. Streaming the error shows why the line was refused.
    ASSERT_TRUE(run.options) << run.error;
    EXPECT_EQ(run.options->mode, Mode::run);
    EXPECT_EQ(run.options->scenario_path, "a.scenario");
    EXPECT_EQ(run.options->out_dir, "o");
    EXPECT_EQ(run.options->device_dir, "d");
    EXPECT_TRUE(run.options->summary);

    ParsedCommandLine shot = parse_command_line({"shot", "a.scenario", "--scale", "3", "--png", "x.png", "--keep"});
    ASSERT_TRUE(shot.options) << shot.error;
    EXPECT_EQ(shot.options->scale, 3);
    EXPECT_EQ(shot.options->png_name, "x.png");
    EXPECT_TRUE(shot.options->keep);

    ParsedCommandLine info = parse_command_line({"info", "--template", "t"});
    ASSERT_TRUE(info.options) << info.error;
    EXPECT_EQ(info.options->mode, Mode::info);
    EXPECT_EQ(info.options->template_dir, "t");
    // The flag stands where a subcommand would and selects a mode of its own.
    ParsedCommandLine version = parse_command_line({"--version"});
    ASSERT_TRUE(version.options) << version.error;
    EXPECT_EQ(version.options->mode, Mode::version);

    // "-" alone is the standard input; libraries only when asked for.
    ParsedCommandLine piped = parse_command_line({"run", "-", "--allow-libraries"});
    ASSERT_TRUE(piped.options) << piped.error;
    EXPECT_EQ(piped.options->scenario_path, "-");
    EXPECT_TRUE(piped.options->allow_libraries);
    // Goes back to the first parse, which did not give the flag, to show that it is off by
    // default.
    EXPECT_FALSE(run.options->allow_libraries);

    ParsedCommandLine demo = parse_command_line({"demo", "--no-screenshots"});
    ASSERT_TRUE(demo.options);
    EXPECT_TRUE(demo.options->no_screenshots);
    EXPECT_FALSE(demo.options->demo_video);

    ParsedCommandLine video = parse_command_line(
        {"run", "a", "--video", "v.webp", "--fps", "12.5", "--real-time", "--caption", "--video-scale", "0.5"});
    ASSERT_TRUE(video.options) << video.error;
    EXPECT_EQ(video.options->video_file, "v.webp");
    // Exact comparison works for 12.5 here and 0.5 below because binary floating point holds both
    // without rounding.
    EXPECT_EQ(video.options->fps, 12.5);
    EXPECT_TRUE(video.options->real_time);
    EXPECT_TRUE(video.options->caption);
    EXPECT_EQ(video.options->video_scale, 0.5);
    // For demo, --video is a switch without a value, while for run it takes a file name. If demo
    // read a value too, "--fps" would be swallowed as the name and 10 would be left over.
    ParsedCommandLine demo_video = parse_command_line({"demo", "--video", "--fps", "10"});
    ASSERT_TRUE(demo_video.options) << demo_video.error;
    EXPECT_TRUE(demo_video.options->demo_video);
    EXPECT_EQ(demo_video.options->fps, 10);
    // A served device's videos come from its page's record button.
    ParsedCommandLine served = parse_command_line({"serve", "--fps", "15", "--video-scale", "2", "--real-time", "--video-limit", "30"});
    ASSERT_TRUE(served.options) << served.error;
    EXPECT_EQ(served.options->fps, 15);
    EXPECT_EQ(served.options->video_scale, 2);
    EXPECT_TRUE(served.options->real_time);
    EXPECT_EQ(served.options->video_limit, 30);
    // Pins the default: without --video-limit the limit is 120.
    EXPECT_EQ(parse_command_line({"serve"}).options->video_limit, 120);

    // The word after a value option is its value, whatever it starts with; given
    // again, the last one counts; --name=value is the same as --name value.
    ParsedCommandLine values = parse_command_line({"shot", "a", "--png", "-x.png", "--out", "o", "--out=p", "--device", "--keep"});
    // Here --out is first "o" and then "p", so "p" remains. --device takes the next word,
    // "--keep", as its folder, which is why keep stays false below.
    ASSERT_TRUE(values.options) << values.error;
    EXPECT_EQ(values.options->png_name, "-x.png");
    EXPECT_EQ(values.options->out_dir, "p");
    EXPECT_EQ(values.options->device_dir, "--keep");
    EXPECT_FALSE(values.options->keep);

    // An empty command line is a request for help, not an error. "run --help" also succeeds
    // although it names no scenario, while "run" alone is refused in the next test.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"--help"}, {"help", "run"}, {"run", "--help"}}) {
        ParsedCommandLine help = parse_command_line(arguments);
        ASSERT_TRUE(help.options);
        EXPECT_EQ(help.options->mode, Mode::help);
        // Whatever topic the parser chose must have a text, including the one for an empty command
        // line.
        EXPECT_TRUE(help_text(help.options->help_topic));
    }
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
    // The message is a fragment that must occur somewhere in the error, so a row fixes only as
    // much wording as it spells out.
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Options belong to their subcommand: --summary is fine for run but unknown to demo. Number
    // limits are tried just outside their ends, such as 0 and 61 for a rate of 1 to 60, or 0 and
    // 3601 for --video-limit. In the row with --scale 0 and then --scale 3 the bad value is still
    // refused, although a later value normally replaces an earlier one. An unknown option is
    // reported as such even where --video is given, as with --caption for demo.
    const Case cases[] = {
        {{"play"}, "unknown command \"play\""},
        {{"run"}, "the scenario file is missing"},
        {{"run", "a", "b"}, "unexpected argument \"b\""},
        {{"run", "a", "--summry"}, "unknown option --summry (did you mean `--summary`?)"},
        {{"rnu", "a"}, "vantric-sim: unknown command \"rnu\" (did you mean `run`?); the commands are"},
        {{"shto"}, "(did you mean `shot`?)"},
        {{"run", "a", "--devise=x"}, "unknown option --devise=x (did you mean `--device`?)"},
        {{"help", "dmeo"}, "unknown command \"dmeo\" (did you mean `demo`?)"},
        {{"run", "a", "--out"}, "--out needs a folder"},
        {{"demo", "--summary"}, "unknown option --summary"},
        {{"shot", "a", "--scale", "two"}, "bad number \"two\" for --scale"},
        {{"shot", "a", "--scale", "0"}, "--scale: "},
        {{"help", "fly"}, "unknown command \"fly\""},
        {{"run", "a", "--keep=yes"}, "unknown option --keep=yes"},
        {{"run", "a", "--out", ""}, "--out needs a folder"},
        {{"run", "-x"}, "unknown option -x"},
        {{"demo", "--allow-libraries"}, "unknown option --allow-libraries"},
        {{"shot", "a", "--scale", "0", "--scale", "3"}, "--scale: "},
        {{"--bench-boot", "--help"}, "unknown option --help"},
        {{"--version", "x"}, "vantric-sim --version: unexpected argument \"x\""},
        {{"info", "--out", "o"}, "vantric-sim info: unknown option --out"},
        {{"info", "x"}, "unexpected argument \"x\""},
        {{"run", "a", "--video"}, "--video needs a file name"},
        {{"run", "a", "--video", "v.webp", "--fps", "0"}, "--fps: the frame rate must be 1 to 60"},
        {{"run", "a", "--video", "v.webp", "--fps", "61"}, "--fps: the frame rate must be 1 to 60"},
        {{"run", "a", "--video", "v.webp", "--fps", "x"}, "bad number \"x\" for --fps"},
        {{"run", "a", "--video", "v.webp", "--video-scale", "9"}, "--video-scale: the scale must be at most 8"},
        {{"run", "a", "--fps", "10"}, "--fps needs --video"},
        {{"run", "a", "--caption"}, "--caption needs --video"},
        {{"demo", "--real-time"}, "--real-time needs --video"},
        {{"demo", "--video=out.webp"}, "unknown option --video=out.webp"},
        {{"demo", "--caption", "--video"}, "unknown option --caption"},
        {{"serve", "--video-limit", "0"}, "--video-limit takes seconds from 1 to 3600, not \"0\""},
        {{"serve", "--video-limit", "3601"}, "--video-limit takes seconds from 1 to 3600"},
        {{"serve", "--video-limit", "x"}, "--video-limit takes seconds from 1 to 3600"},
        {{"serve", "--fps", "61"}, "--fps: the frame rate must be 1 to 60"},
        {{"serve", "--caption"}, "unknown option --caption"},
        {{"run", "a", "--video", "v.webp", "--video-limit", "5"}, "unknown option --video-limit"},
    };
    // The checks in the loop are expectations, not assertions, so one failing row does not hide
    // the rows after it.
    for (const Case& c : cases) {
        ParsedCommandLine parsed = parse_command_line(c.arguments);
        // An accepted line has no error to print, so the expected message identifies the row.
        EXPECT_FALSE(parsed.options) << c.message;
        EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
    }
}

TEST(CommandLine, EveryHelpNamesItsClockEffects) {
    // Guards the dereference in the next line, since help_text can return an empty result.
    ASSERT_TRUE(help_text("run"));
    // The run of spaces is part of the searched text, so realigning the help columns or rewording
    // the 0.2 s effect fails here.
    EXPECT_NE(help_text("run")->find("doubletap X Y                two taps 0.15 s apart; +0.2 s"), std::string::npos);
    EXPECT_NE(help_text("demo")->find("--no-screenshots"), std::string::npos);
    EXPECT_NE(help_text("shot")->find("--scale N"), std::string::npos);
}

}  // namespace
}  // namespace sim::cli
