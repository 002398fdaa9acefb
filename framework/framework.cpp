// The ROZOFramework entity framework on top of the engine.
namespace ROZOFramework {}
