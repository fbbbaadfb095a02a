// The shared build of the cloud client: all of its code comes from the static library.
