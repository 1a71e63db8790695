/*
 * A click reaches the shell as an event before the sound plays; either step is skipped when its
 * pointer is null.
 */
#include "ui/ui_button.h"

#include "core/game.h"
#include "media/audio.h"
#include "ui/game_ui.h"

namespace Puzzle {
namespace UI {

void UIButton::OnPointerClick(Engine::PointerEventData& /*event*/) {
    if (GameUI* ui = Game::UI()) ui->UIEvent(eventName, eventParam);
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio("Click", false);
}

}  // namespace UI
}  // namespace Puzzle
