"""Derives the text inputs of JXInput's system-data builders from open data
installed by Debian packages (see data/README.md and data/formats.md)."""
