// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class BusService;
class StageCharacter;

// Puts the real genie behind Lampa's bus object: its requests, and its account of how they go.
namespace CharacterBus {

void serve(BusService &service, StageCharacter &character);

} // namespace CharacterBus
