#pragma once
// The hangar scene "ZareDevid" (the hangar shell with its main page, battle button, squad
// buttons and dialog triggers), the dialog and lobby templates it uses, and the scene "Lobby" of
// the older road: a lobby without a found-listener and a cancel button.

namespace content {

inline constexpr const char* kHangarSceneName = "ZareDevid";
inline constexpr const char* kLobbySceneName = "Lobby";
inline constexpr int kHangarSceneIndex = 4;
inline constexpr int kLobbySceneIndex = 5;

inline constexpr const char* kLobbyTemplate = "Angar/Lobby";
inline constexpr const char* kRequestOkCancelTemplate = "Angar/RequestOkCancelDlg";
inline constexpr const char* kRateUsTemplate = "Angar/RateUsDlg";
inline constexpr const char* kChangeNameTemplate = "Angar/ChangeNameDlg";
inline constexpr const char* kGameFoundTemplate = "Angar/GameFoundDlg";

void RegisterHangarScenes();

}  // namespace content
