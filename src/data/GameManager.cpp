/*
 * Fetches the run-wide state from the current runtime's services.
 */
#include "data/GameManager.h"

#include "platform/core/Runtime.h"

GameManager& GameManager::Instance() {
    return hr::Runtime::Get().Service<GameManager>();
}
