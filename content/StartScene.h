#pragma once
// The start scene "Start" and the connection scene "ConnectToServer" that the loader leads to:
// both hold the same start screen with its dialogs, labels and database-download panel.

namespace content {

inline constexpr const char* kStartSceneName = "Start";
inline constexpr const char* kConnectSceneName = "ConnectToServer";
inline constexpr int kStartSceneIndex = 2;
inline constexpr int kConnectSceneIndex = 3;

void RegisterStartScenes();

}  // namespace content
