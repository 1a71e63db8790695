#include "engine/templates.h"

#include "engine/world.h"

namespace Engine {

struct Template::Node {};
Template::Template() = default;
Template::~Template() = default;
const std::string& Template::Path() const {
    return path;
}
Templates::Templates(World& world) : world(world) {}
Templates::~Templates() = default;
const Template* Templates::Load(std::string_view, std::string* error) {
    if (error) *error = "not yet";
    return nullptr;
}
std::unique_ptr<Template> Templates::Parse(std::string_view, std::string_view, std::string* error) {
    if (error) *error = "not yet";
    return nullptr;
}
TemplateResult Templates::Instantiate(const Template&, SceneObject&) {
    return {nullptr, "not yet"};
}
void Templates::ClearCache() {
    cache.clear();
}

}  // namespace Engine
