/*
 * Builds a fresh snapshot of the running world on each BuildInspector call. A recursive walk from
 * the root turns active objects into boxes, then the panel text is put together from the shell,
 * the active scene, the player and the log tail. Either the shell or the scene may be null, for
 * instance during a level switch; the panel then says "none" or leaves out the variables.
 */
#include "ui/inspector.h"

#include "core/element.h"
#include "core/game.h"
#include "core/scene.h"
#include "elements/dropper.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "player/player.h"
#include "ui/game_ui.h"

namespace Puzzle {
namespace UI {

namespace {

void Walk(Engine::SceneObject& object, std::vector<InspectorBox>& boxes) {
    // An inactive object hides its whole subtree, so its children are not visited either.
    if (!object.ActiveSelf()) return;
    const std::array<Engine::Vec3, 4> c = object.Rect().WorldCorners();
    // Corners 0 and 2 are diagonal opposites. A rectangle from (2, 5) to (2, 9) has equal x values
    // and gets no box, but its children are still walked.
    const bool empty = c[0].x == c[2].x || c[0].y == c[2].y;
    if (!empty && object.Parent()) {
        InspectorBox box;
        for (std::size_t i = 0; i < 4; ++i)
            box.corners[i] = {c[i].x, c[i].y};
        box.name = object.Name();
        for (const auto& component : object.Components()) {
            if (!component->IsEnabled()) continue;
            if (const auto* graphic = dynamic_cast<const Engine::Graphic*>(component.get())) {
                box.catchesTaps = box.catchesTaps || graphic->raycastTarget;
            }
            box.acceptsDrops = box.acceptsDrops ||
                               dynamic_cast<const Elements::Dropper*>(component.get()) ||
                               dynamic_cast<const Elements::Cell*>(component.get());
        }
        boxes.push_back(std::move(box));
    }
    // Parents are added before their children and siblings in index order; the drawing order of
    // the boxes depends on it.
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Walk(object.Child(i), boxes);
}

}  // namespace

void LogTail::Add(std::string line) {
    lines.push_back(std::move(line));
    // With eight lines kept, adding a ninth drops the first.
    while (lines.size() > kept)
        lines.pop_front();
}

InspectorView BuildInspector(Engine::World& world, const LogTail& log) {
    InspectorView view;
    Walk(world.Root(), view.boxes);

    const GameUI* ui = Game::UI();
    const Engine::SceneObject* level = ui ? ui->CurrentTemplate() : nullptr;
    view.lines.push_back("Level: " + (level ? level->Name() : std::string("none")));
    if (const Core::Scene* scene = Game::ActiveScene()) {
        const auto variables = scene->VariableList();
        view.lines.push_back("Variables (" + std::to_string(variables.size()) + "):");
        for (const auto& [key, value] : variables)
            view.lines.push_back("  " + key + " = " + value);
    }
    // Holding a key that is in use and a rope gives "key (in use), rope".
    std::string held;
    for (const std::string& item : Player::AllItems()) {
        held += (held.empty() ? "" : ", ") + item;
        if (Player::UsingItem(item)) held += " (in use)";
    }
    view.lines.push_back("Held: " + (held.empty() ? std::string("nothing") : held));
    view.lines.push_back("Log:");
    for (const std::string& line : log.Lines())
        view.lines.push_back("  " + line);
    return view;
}

}  // namespace UI
}  // namespace Puzzle
