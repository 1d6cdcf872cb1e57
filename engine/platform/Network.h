// Whether the device can reach the internet, as the phone's reachability reports it. On the
// desktop the simulated ad network's offline switch decides it.
#pragma once

namespace engine {

bool IsNetworkReachable();
void SetNetworkReachable(bool reachable);

}  // namespace engine
