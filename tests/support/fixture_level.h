// A level fixture under tests/puzzles: a template (NAME/level.json) whose scene reads the
// level script NAME/script, compiled here from NAME/level.script.json. The world's content
// root is tests/puzzles, so the template loads by resource path as a level does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/json_form.h"
#include "core/game.h"
#include "core/scene.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "records/serializer.h"
#include "support/player_fixture.h"

namespace PuzzleTest {

inline std::filesystem::path FixtureRoot() {
    return std::filesystem::path(PUZZLEBOX_SOURCE_DIR) / "tests" / "puzzles";
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ord bytes of a level script in its JSON form; fails the test when it does not build.
inline std::vector<std::uint8_t> CompileScript(const std::string& json) {
    std::vector<OrdTool::JsonError> errors;
    const auto document = OrdTool::FromJson(OrdTool::Json::parse(json), errors);
    for (const auto& error : errors)
        ADD_FAILURE() << error.ToString();
    if (!document) return {};
    return VantorLib::Order::Serializer::WriteFile(
        std::get<Puzzle::Data::SceneData>(document->record), "Test");
}

class FixtureLevel : public PlayerStoreTest {
protected:
    void SetUp() override {
        PlayerStoreTest::SetUp();
        Puzzle::RegisterGameTypes();
    }
    void TearDown() override {
        Puzzle::Game::SetActiveScene(nullptr);
        PlayerStoreTest::TearDown();
    }

    // Instantiates NAME/level and runs its first frame (the scene starts and runs "init").
    Puzzle::Core::Scene& Open(const std::string& name) {
        world.GetResources().AddData(
            name + "/script", CompileScript(ReadText(FixtureRoot() / name / "level.script.json")));
        return OpenWith(name + "/level");
    }
    // The same for a template and script given as text (documentation snippets).
    Puzzle::Core::Scene& OpenText(const std::string& templateJson, const std::string& scriptJson,
                                  const std::string& scriptPath) {
        world.GetResources().AddData(scriptPath, CompileScript(scriptJson));
        return Started(world.InstantiateJson(templateJson, world.Root(), "inline level"));
    }
    // Destroys the open level, so that another can be opened in the same test.
    void Close() {
        if (level) level->Destroy();
        driver.StepFrames(1);
        level = nullptr;
        scene = nullptr;
    }

    Engine::SceneObject& Object(const std::string& path) {
        Engine::SceneObject* object = scene->GetSceneObject(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? *object : world.Root();
    }
    Engine::Vec2 At(const std::string& path) {
        return Engine::HeadlessDriver::CenterOf(Object(path));
    }

    // The variable, empty when unset, without the line a missing key logs.
    std::string Var(const std::string& key) {
        const std::string token = "{{" + key + "}}";
        const std::string value = scene->FilterArg(token);
        return value == token ? std::string() : value;
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.Lines().begin(), log.Lines().end(), line));
    }
    // The lines among `of` in the order they were logged.
    std::vector<std::string> Only(const std::vector<std::string>& of) const {
        std::vector<std::string> out;
        for (const std::string& line : log.Lines()) {
            if (std::find(of.begin(), of.end(), line) != of.end()) out.push_back(line);
        }
        return out;
    }
    static std::string Ran(const std::string& group) { return "Run action [" + group + "]"; }

    Engine::LogCapture log;
    Engine::World world{FixtureRoot()};
    Engine::HeadlessDriver driver{world};
    Engine::SceneObject* level = nullptr;
    Puzzle::Core::Scene* scene = nullptr;

private:
    Puzzle::Core::Scene& OpenWith(const std::string& path) {
        return Started(world.Instantiate(path, world.Root()));
    }
    Puzzle::Core::Scene& Started(Engine::SceneObject* instance) {
        level = instance;
        EXPECT_NE(level, nullptr) << Dump();
        driver.StepFrames(1);
        scene = Puzzle::Game::ActiveScene();
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    std::string Dump() const {
        std::string out;
        for (const std::string& line : log.Lines())
            out += line + "\n";
        return out;
    }
};

}  // namespace PuzzleTest
