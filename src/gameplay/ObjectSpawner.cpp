/*
 * Maps the saved level to a slot in the list and switches that object on. The others are not
 * touched, so they stay hidden only if they start hidden.
 */
#include "gameplay/ObjectSpawner.h"

#include "data/GameDataManager.h"

int ObjectSpawner::ObjectFor(int currentLevel) {
    switch (currentLevel) {
        case 1:
            return 0;
        case 3:
            return 1;
        case 5:
            return 2;
        case 7:
            return 3;
        case 9:
            return 4;
        default:
            return -1;
    }
}

void ObjectSpawner::Start() {
    const int index = ObjectFor(GameDataManager::Instance().gameData.currentLevel);
    // Catches levels without an object (-1) and lists that are too short, such as level 9 (index
    // 4) with four objects.
    if (index < 0 || index >= static_cast<int>(objs.size())) return;
    if (hr::GameObject* o = objs[static_cast<size_t>(index)].Get()) o->SetActive(true);
}
