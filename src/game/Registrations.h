// The game's registration tables: every state, data module and module, in registration order.
#pragma once

// Installs the tables into the engine; call once before the engine is first used.
void installGameRegistrations();
