"""The wheel of the package the project's build put together beside this file: the extension and
the module are built by CMake, so the wheel is made for this platform and interpreter."""

from setuptools import setup
from setuptools.dist import Distribution


class BuiltExtension(Distribution):
    """A distribution whose extension is already built: its wheel is the platform's."""

    def has_ext_modules(self) -> bool:
        return True


setup(distclass=BuiltExtension)
