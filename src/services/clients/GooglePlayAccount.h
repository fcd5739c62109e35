#pragma once

namespace tavorn {

// A Google Play service account: client e-mail, private key, token address.
// Its fields arrive with the feature that reads and writes it.
struct GooglePlayAccount
{
    friend bool operator==(const GooglePlayAccount &, const GooglePlayAccount &) = default;
};

} // namespace tavorn
