#pragma once

namespace tavorn {

// An App Store Connect API key: issuer id, key id, private key.
// Its fields arrive with the feature that reads and writes it.
struct AppStoreKey
{
    friend bool operator==(const AppStoreKey &, const AppStoreKey &) = default;
};

} // namespace tavorn
