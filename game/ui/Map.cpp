/*
 * Decides which restaurants can be entered and shows that on a row of buttons. Awake remembers
 * each button's own picture, Refresh then swaps pictures and presses on or off each time the panel
 * is enabled, and Start connects the clicks. The pictures must be remembered before the first
 * Refresh, or the lock picture would be taken for a button's own. Openness is worked out from the
 * saved records and the build's scene list, and is not kept between refreshes.
 */
#include "game/ui/Map.h"

#include <optional>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Validation.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "game/core/RestaurantData.h"
#include "game/core/RestaurantManager.h"
#include "game/core/SaveSystem.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(Map);

namespace {

engine::UiImage* ImageOf(const engine::UiButton& button) {
    return button.Owner().GetComponent<engine::UiImage>();
}

}  // namespace

std::string Map::RestaurantName(int number) {
    return "Restaurant0" + std::to_string(number);
}

bool Map::IsUnlocked(int number) {
    if (number == 1) {
        return true;
    }
    // Numbers outside 1 to 9 are refused before a record name is built from them.
    if (number < 2 || number > MaxRestaurants) {
        return false;
    }
    // Restaurant 4 depends on the record "Restaurant03". With no such record, as when restaurant 3
    // was never saved, it stays locked.
    const std::optional<RestaurantData> previous =
        SaveSystem::LoadData<RestaurantData>(RestaurantName(number - 1));
    return previous.has_value() && previous->IsUnlocked;
}

bool Map::IsInBuild(int number) {
    if (number < 1 || number > MaxRestaurants || !engine::Runtime::Exists()) {
        return false;
    }
    // Both the place and the name must match: restaurant 3 needs at least 4 scenes, with
    // "Restaurant03" at index 3. A scene listed out of order therefore counts as absent.
    const engine::SceneSource* source = engine::Runtime::Current().GetSceneSource();
    return source != nullptr && number < source->SceneCount() &&
           source->SceneName(number) == RestaurantName(number);
}

void Map::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("mapButtons", mapButtons);
    fields.Field("lockedSprite", lockedSprite, engine::UiSpriteNames());
}

void Map::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    const std::string limit = std::to_string(MaxRestaurants);
    if (mapButtons.empty() && !context.HasError("mapButtons")) {
        context.Error("mapButtons", "empty: list one UiButton per restaurant, in order");
    }
    if (mapButtons.size() > static_cast<size_t>(MaxRestaurants)) {
        context.Error("mapButtons", "lists " + std::to_string(mapButtons.size()) +
                                        " buttons, but saves name restaurants 01 to 0" + limit +
                                        " only: keep at most " + limit);
    }
    for (size_t position = 0; position < mapButtons.size(); ++position) {
        const std::string field = "mapButtons[" + std::to_string(position) + "]";
        const engine::UiButton* button = mapButtons[position].Get();
        if (button == nullptr) {
            context.Require(field, false,
                            "not set: name the object with this restaurant's UiButton");
        } else if (ImageOf(*button) == nullptr) {
            context.Error(field,
                          "the button's object has no UiImage for the lock picture to "
                          "replace: add one beside the UiButton");
        }
    }
    // Restaurant i is build index i, so a build past index 9 lists a restaurant no save can
    // name.
    const engine::SceneSource* source =
        engine::Runtime::Exists() ? engine::Runtime::Current().GetSceneSource() : nullptr;
    // Index 0 is the loading scene and is not counted: 10 scenes make 9 restaurants and pass, 11
    // make 10 and are reported. Without a scene source this check is skipped.
    if (source != nullptr && source->SceneCount() - 1 > MaxRestaurants) {
        context.Error("mapButtons", "the build list has " +
                                        std::to_string(source->SceneCount() - 1) +
                                        " restaurants, but saves name restaurants 01 to 0" + limit +
                                        " only: list at most " + limit +
                                        " after the loading scene in build.json");
    }
}

void Map::Awake() {
    mapButtonSprites.clear();
    for (const engine::Ref<engine::UiButton>& ref : mapButtons) {
        const engine::UiButton* button = ref.Get();
        const engine::UiImage* image = button ? ImageOf(*button) : nullptr;
        // An entry is added even for a missing button or image, so that index p here still belongs
        // to button p in mapButtons.
        mapButtonSprites.push_back(image ? image->Sprite() : engine::UiSprite::Square);
    }
}

// Runs at each showing of the panel, so a restaurant finished since the last one appears open.
void Map::OnEnable() {
    Refresh();
}

void Map::Start() {
    for (size_t position = 0; position < mapButtons.size(); ++position) {
        if (engine::UiButton* button = mapButtons[position].Get()) {
            // Subscribed, not set: a button that outlives the map then calls nothing.
            button->OnClick.Subscribe(
                *this, [this, position] { PressButton(static_cast<int>(position)); });
        }
    }
}

// For each button the build is checked before the record, so storage is not read for a restaurant
// that the build lacks or for restaurant 1.
void Map::Refresh() {
    for (size_t position = 0; position < mapButtons.size(); ++position) {
        engine::UiButton* button = mapButtons[position].Get();
        if (button == nullptr) {
            continue;
        }
        const int number = static_cast<int>(position) + 1;
        // A restaurant the build lacks stays shut however far the player got: pressing it
        // would load a scene that is not there.
        const bool open = IsInBuild(number) && IsUnlocked(number);
        button->SetInteractable(open);
        if (engine::UiImage* image = ImageOf(*button)) {
            // The size check covers a button with no remembered picture: it gets the lock picture
            // instead of a read past the end of the list.
            image->SetSprite(open && position < mapButtonSprites.size() ? mapButtonSprites[position]
                                                                        : lockedSprite);
        }
    }
}

void Map::PressButton(int position) {
    // The panel is hidden first, whether or not a manager is there to travel. Position 0 loads
    // restaurant 1.
    Owner().SetActive(false);
    if (RestaurantManager* manager = RestaurantManager::Instance()) {
        manager->LoadRestaurant(position + 1);
    }
}

}  // namespace game
