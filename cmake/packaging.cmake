# CPack settings land here.
