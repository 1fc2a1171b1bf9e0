# Installed later into the device template; see the product issues.
